/*
 * Stands in for the desktop by keeping notifications in memory and replaying user actions to the
 * registered handler. show and close update the recorded lists, and click and dismiss look up an
 * entry by identifier and send an event with its token. One mutex guards all state, and it is
 * released before a handler or completion runs, so these may call back into the presenter.
 */
#include "platform/Notifications/RecordingNotificationPresenter.hpp"

#include <algorithm>

namespace Platform {

void RecordingNotificationPresenter::setEventHandler(EventHandler handler) {
  const std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void RecordingNotificationPresenter::show(const PresentedNotification& notification, Completion completion) {
  bool available = false;
  {
    const std::lock_guard lock(mutex_);
    available = available_;
    // While unavailable nothing is recorded, and an earlier notification named by `replacing`
    // stays on screen.
    if (available) {
      shown_.push_back(notification);
      if (notification.replacing) {
        std::erase_if(onScreen_, [&](const auto& shown) { return shown.token == *notification.replacing; });
      }
      onScreen_.push_back(notification);
    }
  }
  // The completion runs before show returns, so callers must not hold a lock that it needs.
  if (!completion) return;
  if (available) {
    completion(std::nullopt);
  } else {
    completion(NotificationError(NotificationError::Code::serviceUnavailable,
                                 "No desktop notification service is reachable."));
  }
}

void RecordingNotificationPresenter::close(std::uint64_t token) {
  const std::lock_guard lock(mutex_);
  // Recorded even when the token is no longer on screen, so repeated closes show up in closed().
  closed_.push_back(token);
  std::erase_if(onScreen_, [&](const auto& shown) { return shown.token == token; });
}

void RecordingNotificationPresenter::checkAvailability(std::function<void(bool)> completion) {
  bool available = false;
  {
    const std::lock_guard lock(mutex_);
    available = available_;
  }
  completion(available);
}

void RecordingNotificationPresenter::setAvailable(bool available) {
  const std::lock_guard lock(mutex_);
  available_ = available;
}

std::vector<PresentedNotification> RecordingNotificationPresenter::shown() const {
  const std::lock_guard lock(mutex_);
  return shown_;
}

std::vector<PresentedNotification> RecordingNotificationPresenter::onScreen() const {
  const std::lock_guard lock(mutex_);
  return onScreen_;
}

std::vector<std::uint64_t> RecordingNotificationPresenter::closed() const {
  const std::lock_guard lock(mutex_);
  return closed_;
}

bool RecordingNotificationPresenter::click(std::string_view identifier, std::string_view actionIdentifier) {
  // The zero token is a placeholder that report fills in from the entry it finds.
  return report(identifier, {PresenterEvent::Kind::activated, 0, std::string(actionIdentifier)});
}

bool RecordingNotificationPresenter::dismiss(std::string_view identifier) {
  return report(identifier, {PresenterEvent::Kind::dismissed, 0, {}});
}

bool RecordingNotificationPresenter::report(std::string_view identifier, PresenterEvent event) {
  EventHandler handler;
  {
    const std::lock_guard lock(mutex_);
    // Searches from the back, because several entries may share an identifier and the newest is
    // wanted.
    const auto it = std::find_if(onScreen_.rbegin(), onScreen_.rend(),
                                 [&](const auto& shown) { return shown.identifier == identifier; });
    if (it == onScreen_.rend()) return false;
    event.token = it->token;
    // The base of a reverse iterator points one past its element, hence the step before
    // converting. A click leaves the entry on screen; only a dismissal removes it here.
    if (event.kind == PresenterEvent::Kind::dismissed) onScreen_.erase(std::next(it).base());
    handler = handler_;
  }
  // Without a handler the event goes nowhere, but the result is still true because an entry
  // matched.
  if (handler) handler(event);
  return true;
}

}  // namespace Platform
