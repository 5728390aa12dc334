#pragma once

#include <string>
#include <string_view>

#include "platform/Notifications/Notification.hpp"

namespace Platform {

// The user's answer to a delivered notification: a click on it (the default action) or another
// action the desktop offered.
struct NotificationResponse {
  static constexpr std::string_view defaultActionIdentifier = "default";

  Notification notification;
  std::string actionIdentifier{defaultActionIdentifier};

  bool operator==(const NotificationResponse&) const = default;
};

}  // namespace Platform
