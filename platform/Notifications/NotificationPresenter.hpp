#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Notifications/NotificationContent.hpp"
#include "platform/Notifications/NotificationError.hpp"

namespace Platform {

// One notification handed to the desktop. `token` is the centre's handle for it: later closes and
// the desktop's events name it.
struct PresentedNotification {
  std::uint64_t token = 0;
  std::string identifier;
  NotificationContent content;
  bool playSound = true;
  // The token of an earlier notification with the same identifier that this one replaces.
  std::optional<std::uint64_t> replacing;

  bool operator==(const PresentedNotification&) const = default;
};

// What the desktop reports about a shown notification.
struct PresenterEvent {
  enum class Kind { activated, dismissed };
  Kind kind = Kind::activated;
  std::uint64_t token = 0;
  std::string actionIdentifier;  // for `activated`: "default" for a click on the notification

  bool operator==(const PresenterEvent&) const = default;
};

// The desktop's notification service, as the centre needs it. The centre calls it on the main
// actor only; the presenter reports its events on the main actor too.
class NotificationPresenter {
 public:
  using EventHandler = std::function<void(const PresenterEvent&)>;
  using Completion = std::function<void(std::optional<NotificationError>)>;

  virtual ~NotificationPresenter() = default;

  // Where clicks and dismissals go. Set once, before the first show.
  virtual void setEventHandler(EventHandler handler) = 0;
  // Shows the notification; the completion reports whether the service took it.
  virtual void show(const PresentedNotification& notification, Completion completion) = 0;
  // Takes a shown notification off the screen and out of the desktop's list.
  virtual void close(std::uint64_t token) = 0;
  // Whether a notification service answers; the completion may run later.
  virtual void checkAvailability(std::function<void(bool)> completion) = 0;
};

}  // namespace Platform
