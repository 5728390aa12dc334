#include "app/Sources/Data/Sync/AppOpenMaintenanceCoordinator.hpp"

#include <exception>

#include "app/Sources/Data/AssistantSchedulers/FollowUpSchedulerKey.hpp"
#include "app/Sources/Data/AssistantSchedulers/MorningOverviewSchedulerKey.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

Platform::Async<AppOpenMaintenanceCoordinator::Outcome> AppOpenMaintenanceCoordinator::runOnAppOpen(
    DataManager data, Platform::Date now) {
  bool launchDue = false;
  bool notificationsDue = false;
  {
    const std::lock_guard lock(mutex_);
    if (isRunning_) {
      co_return Outcome{.skippedWhileRunning = true};
    }
    isRunning_ = true;
    launchDue = !didRunLaunchMaintenance_;
    didRunLaunchMaintenance_ = true;
    // Recorded before the planners run, so a run that fails or is cancelled waits its six hours.
    notificationsDue =
        !lastNotificationMaintenanceDate_ ||
        now.timeIntervalSince(*lastNotificationMaintenanceDate_) >= notificationMaintenanceInterval;
    if (notificationsDue)
      lastNotificationMaintenanceDate_ = now;
  }
  std::exception_ptr failure;
  try {
    if (launchDue) {
      co_await data.taskDB->renormalizeTaskIndexes(minimumIndexGap);
      co_await data.sectionDB->renormalizeSectionIndexes(minimumIndexGap);
    }
    if (notificationsDue) {
      static const Platform::Logger logger("AppOpenMaintenance");
      {
        const auto interval = logger.beginInterval("morningOverview.runOnAppOpen");
        auto personalizing = Platform::Dependency<MorningOverviewSchedulerKey>{}()();
        co_await std::move(personalizing);
      }
      {
        const auto interval = logger.beginInterval("aiNotifications.runOnAppOpen");
        auto planning = Platform::Dependency<FollowUpSchedulerKey>{}()();
        co_await std::move(planning);
      }
      {
        const auto interval = logger.beginInterval("eventNudges.runOnAppOpen");
        auto refreshing = Platform::Dependency<EventNudgeSchedulerKey>{}()->refreshNudges();
        co_await std::move(refreshing);
      }
    }
  } catch (...) {
    failure = std::current_exception();  // a cancellation: the next appearance may run again
  }
  {
    const std::lock_guard lock(mutex_);
    isRunning_ = false;
  }
  if (failure)
    std::rethrow_exception(failure);
  co_return Outcome{.ranLaunchMaintenance = launchDue,
                    .ranNotificationMaintenance = notificationsDue};
}

std::shared_ptr<AppOpenMaintenanceCoordinator> AppOpenMaintenanceCoordinator::shared() {
  static const auto coordinator = std::make_shared<AppOpenMaintenanceCoordinator>();
  return coordinator;
}

AppOpenMaintenanceKey::Value AppOpenMaintenanceKey::liveValue() { return AppOpenMaintenanceCoordinator::shared(); }

}  // namespace Vorna
