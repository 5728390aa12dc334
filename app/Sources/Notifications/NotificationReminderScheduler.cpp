/*
 * Forwards the reminder requests of the task code to the notification centre. Every method looks
 * up the manager dependency anew and keeps nothing between calls, so replacing the dependency
 * takes effect at the next call. The live, preview and test values can therefore all be the same
 * kind of object.
 */
#include "app/Sources/Notifications/NotificationReminderScheduler.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

void NotificationReminderScheduler::add(Platform::NotificationRequest request) const {
  // Held in a local because the centre below is a reference into this manager.
  auto manager = Platform::Dependency<NotificationManagerProvider>{}();
  const auto& center = manager->center();
  // Taken out before the request is moved away; the callback needs it to name the request that
  // failed.
  std::string id = request.identifier;
  center->add(std::move(request),
              [manager, id = std::move(id)](const std::optional<Platform::NotificationError>& error) {
                manager->logScheduleError(error, id);
              });
}

void NotificationReminderScheduler::removePending(std::vector<std::string> identifiers) const {
  Platform::Dependency<NotificationManagerProvider>{}()->center()->removePendingNotificationRequests(identifiers);
}

std::vector<Platform::NotificationRequest> NotificationReminderScheduler::pendingRequests() const {
  return Platform::Dependency<NotificationManagerProvider>{}()->center()->pendingNotificationRequests();
}

// The forwarder holds no state of its own, so every base shares its behaviour: each call reads the
// manager of the base it runs under.
TaskReminderSchedulerKey::Value TaskReminderSchedulerKey::liveValue() {
  return std::make_shared<const NotificationReminderScheduler>();
}

TaskReminderSchedulerKey::Value TaskReminderSchedulerKey::previewValue() {
  return std::make_shared<const NotificationReminderScheduler>();
}

TaskReminderSchedulerKey::Value TaskReminderSchedulerKey::testValue() {
  return std::make_shared<const NotificationReminderScheduler>();
}

}  // namespace Vorna
