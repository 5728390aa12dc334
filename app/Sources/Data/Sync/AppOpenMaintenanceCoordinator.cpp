#include "app/Sources/Data/Sync/AppOpenMaintenanceCoordinator.hpp"

#include <exception>

#include "app/Sources/Data/AssistantSchedulers/FollowUpSchedulerKey.hpp"
#include "app/Sources/Data/AssistantSchedulers/MorningOverviewSchedulerKey.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/Sync/BackgroundWorkSignpost.hpp"
#include "platform/Concurrency/Waiter.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

// Until the shared flag is set. Throws CancellationError when the run is cancelled meanwhile.
Platform::Async<void> untilSet(const Platform::SharedKey<bool>& key) {
  const Platform::Shared loaded{key};
  if (loaded.value()) co_return;
  const auto waiter = std::make_shared<Platform::Waiter>();
  const auto subscription = loaded.observe([waiter](bool value) {
    if (value) waiter->wake();
  });
  // Set between the first look and the subscription: no change is delivered for it.
  if (loaded.value()) co_return;
  auto waiting = waiter->wait();
  if (!co_await std::move(waiting)) throw Platform::CancellationError();
}

Platform::Async<void> renormalize(DataManager data) {
  // With cloud sync on, lists are renumbered only once the launch's pull has brought what other
  // computers changed while this one was closed: renumbering the order this computer last saw
  // would send its indexes over another computer's reorder.
  if (Platform::Shared{SharedKeys::cloudSync}.value()) {
    auto pulling = untilSet(SharedKeys::finishedLaunchPull);
    co_await std::move(pulling);
  }
  auto tasks = data.taskDB->renormalizeTaskIndexes(AppOpenMaintenanceCoordinator::minimumIndexGap);
  co_await std::move(tasks);
  auto sections = data.sectionDB->renormalizeSectionIndexes(AppOpenMaintenanceCoordinator::minimumIndexGap);
  co_await std::move(sections);
}

}  // namespace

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
  {
    // Begun on every run that was not skipped, also when nothing is due.
    const auto run = beginBackgroundWorkInterval("appOpenMaintenance.run");
    try {
      if (launchDue) {
        auto sweeping = withIntervalSignpost("appOpenMaintenance.renormalize", renormalize(data));
        co_await std::move(sweeping);
      }
      if (notificationsDue) {
        // The planners read the tasks and the user's record from the shared state: before the
        // launch's first load has published the local store they would plan from an empty one.
        auto loading = untilSet(SharedKeys::finishedSwiftDataSync);
        co_await std::move(loading);
        // The planners one after the other, each in its own interval.
        auto personalizing = withIntervalSignpost("morningOverview.runOnAppOpen",
                                                  Platform::Dependency<MorningOverviewSchedulerKey>{}()());
        co_await std::move(personalizing);
        auto planning = withIntervalSignpost("aiNotifications.runOnAppOpen",
                                             Platform::Dependency<FollowUpSchedulerKey>{}()());
        co_await std::move(planning);
        auto nudging = withIntervalSignpost("eventNudges.runOnAppOpen",
                                            Platform::Dependency<EventNudgeSchedulerKey>{}()->refreshNudges());
        co_await std::move(nudging);
      }
    } catch (...) {
      failure = std::current_exception();  // a cancellation: the next appearance may run again
    }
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
