#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Notifications/NotificationPresenter.hpp"

namespace Platform {

// Shows the centre's notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). The interruption level becomes the urgency
// (passive low; active and time-sensitive normal; critical critical), a click on the notification
// comes back as its "default" action, a dismissal as its closing by the user. Texts are escaped
// where the service reads markup, so a title or body never turns into a link or an image.
//
// Use it on the Qt main thread with a QCoreApplication running; without one, or without a session
// bus, every show reports serviceUnavailable.
class FreedesktopNotificationPresenter final : public NotificationPresenter {
 public:
  struct Options {
    // The bus to use; none is the user's session bus.
    std::optional<std::string> busAddress;
    std::string applicationName = "Vorna";
    std::string desktopEntry = "vorna";
    // The icon theme's name of the program's icon, installed with its desktop entry.
    std::string iconName = "vorna";
  };

  FreedesktopNotificationPresenter();
  explicit FreedesktopNotificationPresenter(Options options);
  ~FreedesktopNotificationPresenter() override;
  FreedesktopNotificationPresenter(const FreedesktopNotificationPresenter&) = delete;
  FreedesktopNotificationPresenter& operator=(const FreedesktopNotificationPresenter&) = delete;

  void setEventHandler(EventHandler handler) override;
  void show(const PresentedNotification& notification, Completion completion) override;
  void close(std::uint64_t token) override;
  void checkAvailability(std::function<void(bool)> completion) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace Platform
