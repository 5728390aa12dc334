#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/EventNotificationType.hpp"

namespace Vorna {

// The default reminders of every shown calendar event: the four offered choices, how a press
// changes the list, and the selector's title.
struct DefaultEventNotificationChoices {
  struct Choice {
    EventNotificationType value;
    const char* symbol;
  };
  static const std::array<Choice, 4>& offered();
  // A listed choice goes (every copy of it), an unlisted one joins at the end; others keep their order.
  static std::vector<EventNotificationType> toggled(std::vector<EventNotificationType> list, const EventNotificationType& choice);
  // "None", or the labels in stored order joined by ", " (a custom reminder by its label's text).
  static std::string title(const std::vector<EventNotificationType>& list);
  static bool contains(const std::vector<EventNotificationType>& list, const EventNotificationType& choice);
};

}  // namespace Vorna
