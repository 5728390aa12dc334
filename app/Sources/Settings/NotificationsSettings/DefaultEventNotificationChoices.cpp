/*
 * Offers the reminder choices and works on a list of chosen ones without keeping any state between
 * calls. Toggling builds on contains, and the title is made from the labels in list order.
 */
#include "app/Sources/Settings/NotificationsSettings/DefaultEventNotificationChoices.hpp"

#include <algorithm>

namespace Vorna {

const std::array<DefaultEventNotificationChoices::Choice, 4>& DefaultEventNotificationChoices::offered() {
  using Kind = EventNotificationType::Kind;
  // Built once on first use and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::array<Choice, 4> choices{{{Kind::startOfEvent, "clock.badge"},
                                              {Kind::fiveMinutesBefore, "5.arrow.trianglehead.counterclockwise"},
                                              {Kind::tenMinutesBefore, "10.arrow.trianglehead.counterclockwise"},
                                              {Kind::fifteenMinutesBefore, "15.arrow.trianglehead.counterclockwise"}}};
  return choices;
}

bool DefaultEventNotificationChoices::contains(const std::vector<EventNotificationType>& list, const EventNotificationType& choice) {
  return std::find(list.begin(), list.end(), choice) != list.end();
}

// Takes the list by value, so the caller's own list is unchanged and the result must be stored.
// With [a, b, a], toggling a gives [b]; toggling a again gives [b, a].
std::vector<EventNotificationType> DefaultEventNotificationChoices::toggled(std::vector<EventNotificationType> list,
                                                                             const EventNotificationType& choice) {
  if (contains(list, choice)) {
    std::erase(list, choice);
  } else {
    list.push_back(choice);
  }
  return list;
}

std::string DefaultEventNotificationChoices::title(const std::vector<EventNotificationType>& list) {
  if (list.empty()) return "None";
  std::string out;
  for (const EventNotificationType& value : list) {
    if (!out.empty()) out += ", ";
    const std::string label = value.label();
    // A value with an empty label still takes its place in the title, as "Error", so the number of
    // entries shown matches the list.
    out += label.empty() ? "Error" : label;
  }
  return out;
}

}  // namespace Vorna
