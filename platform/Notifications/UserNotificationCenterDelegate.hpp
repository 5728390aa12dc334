#pragma once

#include <functional>

#include "platform/Notifications/Notification.hpp"
#include "platform/Notifications/NotificationResponse.hpp"
#include "platform/Notifications/NotificationSettings.hpp"

namespace Platform {

// The program's side of the notification centre. Both calls come on the main actor; each must
// call its completion exactly once, at once or later from any thread.
class UserNotificationCenterDelegate {
 public:
  virtual ~UserNotificationCenterDelegate() = default;

  // A notification is due: how to present it. Without a delegate it is shown as banner, list and
  // sound.
  virtual void willPresent(const Notification& notification,
                           std::function<void(NotificationPresentationOptions)> completion) = 0;

  // The user clicked a delivered notification (or chose one of its actions).
  virtual void didReceive(const NotificationResponse& response, std::function<void()> completion) = 0;
};

}  // namespace Platform
