#pragma once

#include "platform/Base/Date.hpp"
#include "platform/Notifications/NotificationRequest.hpp"

namespace Platform {

// A delivered notification: the request and the moment it was delivered.
struct Notification {
  Date date;
  NotificationRequest request;

  bool operator==(const Notification&) const = default;
};

}  // namespace Platform
