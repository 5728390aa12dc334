#include <gmock/gmock.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/Sync/AppOpenMaintenanceCoordinator.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using Outcome = AppOpenMaintenanceCoordinator::Outcome;

// Counts its runs; while `hold` is set a run sleeps an hour of the test clock.
struct SlowNudges final : EventNudgeScheduler {
  Platform::Async<void> refreshNudges() const override {
    ++refreshes;
    if (hold) {
      auto sleeping = Platform::Dependency<Platform::ContinuousClockKey>{}()->sleep(std::chrono::hours(1));
      co_await std::move(sleeping);
    }
  }
  mutable int refreshes = 0;
  bool hold = false;
};

class AppOpenMaintenanceTest : public Platform::FeatureTest {
 protected:
  AppOpenMaintenanceTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<EventNudgeSchedulerKey>(nudges);
    values.set<SwiftDataKey>(std::make_shared<ModelActorDatabase>(
        Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory())));
    Platform::DependencyValues::setProcessDefault(values);
    // The launch's first load has finished, unless a test says otherwise.
    loaded.set(true);
  }

  // The intervals the runs so far ended, by name.
  std::vector<std::string> intervals() {
    std::vector<std::string> names;
    for (const auto& entry : recorder.entries("BackgroundWorkPerf")) {
      names.push_back(entry.message.substr(std::string("signpost ").size(),
                                           entry.message.find(" took") - std::string("signpost ").size()));
    }
    recorder.clear();
    return names;
  }

  Platform::LogRecorder recorder;
  Platform::Shared<bool> loaded{SharedKeys::finishedSwiftDataSync};
  std::shared_ptr<SlowNudges> nudges = std::make_shared<SlowNudges>();
  AppOpenMaintenanceCoordinator coordinator;
};

TEST_F(AppOpenMaintenanceTest, EachRunIsMeasuredAndRunsWhatIsDue) {
  struct Step {
    const char* name;
    double at;
    Outcome outcome;
    std::vector<std::string> intervals;
  };
  const double first = 1'000'000;
  const std::vector<Step> steps = {
      {"first", first, {true, false, true},
       {"appOpenMaintenance.renormalize", "morningOverview.runOnAppOpen", "aiNotifications.runOnAppOpen",
        "eventNudges.runOnAppOpen", "appOpenMaintenance.run"}},
      {"600 s later", first + 600, {}, {"appOpenMaintenance.run"}},
      {"21,599 s later", first + 21'599, {}, {"appOpenMaintenance.run"}},
      {"an earlier now", first - 50'000, {}, {"appOpenMaintenance.run"}},
      {"21,600 s later", first + 21'600, {false, false, true},
       {"morningOverview.runOnAppOpen", "aiNotifications.runOnAppOpen", "eventNudges.runOnAppOpen",
        "appOpenMaintenance.run"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(loop.runToCompletion(coordinator.runOnAppOpen(DataManager::live(), Platform::Date(step.at))),
              step.outcome);
    EXPECT_EQ(intervals(), step.intervals);
  }
  EXPECT_EQ(nudges->refreshes, 2);
}

TEST_F(AppOpenMaintenanceTest, ARunAskedForDuringAPlannerIsSkippedAtOnce) {
  nudges->hold = true;
  auto first = Platform::spawn(coordinator.runOnAppOpen(DataManager::live(), Platform::Date(1'000'000)));
  loop.runUntilIdle();
  EXPECT_EQ(loop.runToCompletion(coordinator.runOnAppOpen(DataManager::live(), Platform::Date(2'000'000))),
            (Outcome{.skippedWhileRunning = true}));
  EXPECT_EQ(nudges->refreshes, 1);
  loop.advance(*clock, std::chrono::hours(1));
  EXPECT_EQ(loop.runToCompletion(first.value()), (Outcome{true, false, true}));
  // The skipped call changed nothing: the next one, six hours on, runs the planners.
  nudges->hold = false;
  EXPECT_TRUE(loop.runToCompletion(coordinator.runOnAppOpen(DataManager::live(), Platform::Date(1'021'600)))
                  .ranNotificationMaintenance);
}

// Asked for as the window appears at launch, before the first load has published the store: the
// indexes are renumbered at once, the planners start only once the load has finished.
TEST_F(AppOpenMaintenanceTest, ThePlannersWaitForTheLaunchsFirstLoad) {
  loaded.set(false);
  auto run = Platform::spawn(coordinator.runOnAppOpen(DataManager::live(), Platform::Date(1'000'000)));
  loop.runUntilIdle();
  EXPECT_EQ(nudges->refreshes, 0);
  EXPECT_EQ(intervals(), std::vector<std::string>{"appOpenMaintenance.renormalize"});
  loaded.set(true);
  EXPECT_EQ(loop.runToCompletion(run.value()), (Outcome{true, false, true}));
  EXPECT_EQ(nudges->refreshes, 1);
  EXPECT_EQ(intervals(), (std::vector<std::string>{"morningOverview.runOnAppOpen", "aiNotifications.runOnAppOpen",
                                                   "eventNudges.runOnAppOpen", "appOpenMaintenance.run"}));
}

// With cloud sync on, the indexes are renumbered only once the launch's pull has run (a list
// reordered on another computer meanwhile is not renumbered from the order this one last saw).
TEST_F(AppOpenMaintenanceTest, WithCloudSyncOnTheIndexesWaitForTheLaunchsPull) {
  Platform::Shared{SharedKeys::cloudSync}.set(true);
  Platform::Shared<bool> pulled{SharedKeys::finishedLaunchPull};
  pulled.set(false);
  auto run = Platform::spawn(coordinator.runOnAppOpen(DataManager::live(), Platform::Date(1'000'000)));
  loop.runUntilIdle();
  EXPECT_EQ(intervals(), std::vector<std::string>{});
  pulled.set(true);
  EXPECT_EQ(loop.runToCompletion(run.value()), (Outcome{true, false, true}));
  EXPECT_EQ(intervals(), (std::vector<std::string>{"appOpenMaintenance.renormalize", "morningOverview.runOnAppOpen",
                                                   "aiNotifications.runOnAppOpen", "eventNudges.runOnAppOpen",
                                                   "appOpenMaintenance.run"}));
}

}  // namespace
}  // namespace Vorna
