#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Notifications/Notification.hpp"
#include "platform/Notifications/NotificationError.hpp"
#include "platform/Notifications/NotificationPresenter.hpp"
#include "platform/Notifications/NotificationRequest.hpp"
#include "platform/Notifications/NotificationSettings.hpp"
#include "platform/Notifications/UserNotificationCenterDelegate.hpp"

namespace Platform {

struct UserNotificationCenterConfiguration {
  // The desktop's notification service (FreedesktopNotificationPresenter in the program, a
  // RecordingNotificationPresenter in tests).
  std::shared_ptr<NotificationPresenter> presenter;
  // The wall clock that decides when a request is due, and the clock its waits sleep on. Tests
  // give both from one TestClock.
  std::function<Date()> now = &Date::now;
  ClockRef clock = ContinuousClock::shared();
  // The user's calendar at the moment of asking: calendar triggers carry no time zone.
  std::function<Calendar()> calendar = &Calendar::current;
  // Where the pending requests survive a restart; none keeps them in memory only.
  std::optional<std::filesystem::path> pendingFile;
};

// The file the program keeps its pending notifications in: "pending-notifications.json" in the
// data folder.
std::filesystem::path defaultPendingNotificationsFile();

// The program's local notifications: pending requests (kept in the pending file, written
// atomically), their delivery through the desktop's notification service when they fall due,
// the delivered ones, taps on them, authorisation and the badge.
//
//   Platform::UserNotificationCenterConfiguration configuration;
//   configuration.presenter = presenter;
//   configuration.pendingFile = Platform::defaultPendingNotificationsFile();
//   auto center = Platform::UserNotificationCenter::make(std::move(configuration));
//   Platform::NotificationRequest request;
//   request.identifier = taskID;
//   request.content.title = title;
//   request.trigger = Platform::CalendarNotificationTrigger::matching(reminder, Platform::Calendar::current());
//   center->add(std::move(request), [](std::optional<Platform::NotificationError> error) { ... });
//   center->removePendingNotificationRequests({taskID});
//
// Every operation may be called from any thread. Deliveries, the delegate and the presenter run on
// the main actor. A request due while the program was not running is delivered once at the next
// start when it fell due less than a day ago (several together as one summary), and dropped and
// logged when older.
class UserNotificationCenter {
 public:
  using AddCompletion = std::function<void(std::optional<NotificationError>)>;
  using AuthorizationCompletion = std::function<void(bool granted, std::optional<NotificationError>)>;

  // Reads the pending file, delivers what was missed since the program last ran, and starts
  // waiting for the next request due.
  static std::shared_ptr<UserNotificationCenter> make(UserNotificationCenterConfiguration configuration);

  // Stops waiting and writes the pending file if it has changes not yet written.
  ~UserNotificationCenter();
  UserNotificationCenter(const UserNotificationCenter&) = delete;
  UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

  // Held weakly, as the program's delegate owns itself.
  void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);

  // Schedules the request (replacing a pending one with its identifier). The completion runs once
  // the request is pending, or with the reason it was refused; never inside a lock.
  void add(NotificationRequest request, AddCompletion completion = {});
  std::vector<NotificationRequest> pendingNotificationRequests() const;
  void removePendingNotificationRequests(const std::vector<std::string>& identifiers);

  std::vector<Notification> deliveredNotifications() const;
  // Takes delivered notifications off the desktop.
  void removeDeliveredNotifications(const std::vector<std::string>& identifiers);

  // Granted once the desktop's notification service answers; the grant is kept in the pending
  // file. Without a service: not granted, with a serviceUnavailable error, and asked again next
  // time.
  void requestAuthorization(NotificationAuthorizationOptions options, AuthorizationCompletion completion);
  [[nodiscard]] Async<bool> requestAuthorization(NotificationAuthorizationOptions options);
  NotificationSettings notificationSettings() const;

  // The application badge. The desktop has no place for it; it is kept for the program.
  void setBadgeCount(int count);
  int badgeCount() const;

  // Writes the pending file now when it has unwritten changes (writes otherwise happen in the
  // background, coalesced).
  void flush();

  struct Impl;

 protected:
  explicit UserNotificationCenter(std::shared_ptr<Impl> impl);

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace Platform
