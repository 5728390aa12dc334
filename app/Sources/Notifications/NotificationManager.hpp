#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Notifications/NotificationError.hpp"
#include "platform/Notifications/NotificationInterruptionLevel.hpp"
#include "platform/Notifications/NotificationResponse.hpp"
#include "platform/Notifications/UserNotificationCenter.hpp"
#include "platform/Notifications/UserNotificationCenterDelegate.hpp"

namespace Vorna {

// The program's one entry to local notifications: it owns the notification centre, is its
// delegate, schedules the program's notifications and routes a tap on one to the chat, an event
// or a task by writing shared keys.
//
// Callers that build their own requests use `center()` directly:
//   auto manager = Platform::Dependency<Vorna::NotificationManagerProvider>{}();
//   manager->center()->removePendingNotificationRequests({task.id});
//   manager->center()->add(std::move(request), [manager, id = task.id](auto error) {
//     manager->logScheduleError(error, id);
//   });
class NotificationManager : public Platform::UserNotificationCenterDelegate,
                            public std::enable_shared_from_this<NotificationManager> {
 public:
  // A manager over the centre; it makes itself the centre's delegate.
  static std::shared_ptr<NotificationManager> make(std::shared_ptr<Platform::UserNotificationCenter> center);

  const std::shared_ptr<Platform::UserNotificationCenter>& center() const { return center_; }
  const Platform::Logger& logger() const { return logger_; }

  // True when the centre's authorisation is authorized or provisional.
  [[nodiscard]] Platform::Async<bool> isAuthorized() const;

  // Schedules a non-repeating notification at `fireDate` (calendar trigger matching year to second
  // in the user's current calendar), with the default sound and badge 1; returns before the centre
  // has stored it, and logs a refusal.
  void scheduleNotification(std::string identifier, std::string title, std::optional<std::string> body,
                            Platform::Date fireDate, Platform::Json payload,
                            Platform::NotificationInterruptionLevel level) const;

  // Logs a failed addition ("Failed to schedule notification …"); nothing without an error.
  void logScheduleError(const std::optional<Platform::NotificationError>& error,
                        std::string_view identifier) const;

  // Delegate: every notification is shown as banner, list and sound.
  void willPresent(const Platform::Notification& notification,
                   std::function<void(Platform::NotificationPresentationOptions)> completion) override;
  // Delegate: routes the tap on the main actor, then completes.
  void didReceive(const Platform::NotificationResponse& response, std::function<void()> completion) override;

  // The tap routing, on the main actor: "aiNotification" true appends an assistant message to the
  // chat thread, else "eventID" selects the event, else "taskID" selects the task.
  [[nodiscard]] Platform::Async<void> handleResponse(Platform::NotificationResponse response) const;

 protected:
  explicit NotificationManager(std::shared_ptr<Platform::UserNotificationCenter> center);

 private:
  void route(const Platform::NotificationResponse& response) const;

  std::shared_ptr<Platform::UserNotificationCenter> center_;
  Platform::Logger logger_;
};

}  // namespace Vorna
