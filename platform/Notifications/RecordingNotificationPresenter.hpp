#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Notifications/NotificationPresenter.hpp"

namespace Platform {

// A presenter for tests: records what the centre shows and closes, and plays the user's part
// (a click, a dismissal). Without a service (setAvailable(false)) shows fail as on a desktop
// whose notification service does not answer.
class RecordingNotificationPresenter final : public NotificationPresenter {
 public:
  void setEventHandler(EventHandler handler) override;
  void show(const PresentedNotification& notification, Completion completion) override;
  void close(std::uint64_t token) override;
  void checkAvailability(std::function<void(bool)> completion) override;

  void setAvailable(bool available);

  // Every notification shown, in order, and those still on screen (neither closed nor dismissed).
  std::vector<PresentedNotification> shown() const;
  std::vector<PresentedNotification> onScreen() const;
  std::vector<std::uint64_t> closed() const;

  // The user clicks (or picks the action of) the newest notification on screen with that
  // identifier; false when there is none. The event reaches the centre at once.
  bool click(std::string_view identifier,
             std::string_view actionIdentifier = NotificationResponseDefaultAction);
  bool dismiss(std::string_view identifier);

  static constexpr std::string_view NotificationResponseDefaultAction = "default";

 private:
  bool report(std::string_view identifier, PresenterEvent event);

  mutable std::mutex mutex_;
  EventHandler handler_;
  bool available_ = true;
  std::vector<PresentedNotification> shown_;
  std::vector<PresentedNotification> onScreen_;
  std::vector<std::uint64_t> closed_;
};

}  // namespace Platform
