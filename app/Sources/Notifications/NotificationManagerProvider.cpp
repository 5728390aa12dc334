#include "app/Sources/Notifications/NotificationManagerProvider.hpp"

#include "app/Sources/Notifications/NotificationManager.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Notifications/RecordingNotificationPresenter.hpp"
#include "platform/Notifications/UserNotificationCenter.hpp"
#include "platform/NotificationsDBus/FreedesktopNotificationPresenter.hpp"

namespace Vorna {

namespace {

// The `continuousClock` in force at each use, so a test's TestClock decides the waits of a
// centre made before the test installed it.
class CurrentClock final : public Platform::Clock {
 public:
  Platform::Instant now() const override { return Platform::Dependency<Platform::ContinuousClockKey>{}()->now(); }
  Platform::Async<void> sleep(Platform::Duration duration) override {
    return Platform::Dependency<Platform::ContinuousClockKey>{}()->sleep(duration);
  }
};

std::shared_ptr<NotificationManager> inMemoryManager() {
  Platform::UserNotificationCenterConfiguration configuration;
  configuration.presenter = std::make_shared<Platform::RecordingNotificationPresenter>();
  configuration.now = [] { return Platform::Dependency<Platform::DateKey>{}()(); };
  configuration.clock = std::make_shared<CurrentClock>();
  return NotificationManager::make(Platform::UserNotificationCenter::make(std::move(configuration)));
}

}  // namespace

NotificationManagerProvider::Value NotificationManagerProvider::liveValue() {
  // Made once by the live dependency base and kept for the rest of the process.
  Platform::UserNotificationCenterConfiguration configuration;
  configuration.presenter = std::make_shared<Platform::FreedesktopNotificationPresenter>();
  configuration.pendingFile = Platform::defaultPendingNotificationsFile();
  return NotificationManager::make(Platform::UserNotificationCenter::make(std::move(configuration)));
}

NotificationManagerProvider::Value NotificationManagerProvider::previewValue() { return inMemoryManager(); }

NotificationManagerProvider::Value NotificationManagerProvider::testValue() { return inMemoryManager(); }

}  // namespace Vorna
