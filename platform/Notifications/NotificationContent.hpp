#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Base/JsonFwd.hpp"
#include "platform/Notifications/NotificationInterruptionLevel.hpp"
#include "platform/Notifications/NotificationSound.hpp"

namespace Platform {

// What a notification shows and carries. `userInfo` is the caller's payload, a JSON object with
// string keys and values of any kind; it comes back unchanged with a tap on the notification.
struct NotificationContent {
  std::string title;
  std::string subtitle;
  std::string body;
  std::optional<NotificationSound> sound;
  // The application badge a delivery sets; none leaves the badge as it is.
  std::optional<int> badge;
  NotificationInterruptionLevel interruptionLevel = NotificationInterruptionLevel::active;
  std::string categoryIdentifier;
  std::string threadIdentifier;
  Json userInfo = Json::object();

  bool operator==(const NotificationContent&) const = default;

  Json toJson() const;
  // Throws JsonError naming the key; a missing optional key takes the default above.
  static NotificationContent decode(const Json& json);
};

}  // namespace Platform
