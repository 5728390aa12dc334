// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/Concurrency/Asio.hpp"
// clang-format off
#include <gmock/gmock.h>
// clang-format on

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/AssistantSchedulers/FollowUpSchedulerKey.hpp"
#include "app/Sources/Data/AssistantSchedulers/MorningOverviewSchedulerKey.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Sync/AppOpenMaintenanceCoordinator.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

struct CountingNudges final : EventNudgeScheduler {
  Platform::Async<void> refreshNudges() const override {
    ++refreshes;
    order->push_back("nudges");
    co_return;
  }
  mutable int refreshes = 0;
  std::shared_ptr<std::vector<std::string>> order = std::make_shared<std::vector<std::string>>();
};

// A planner run that notes its name in the shared order. The coroutine takes its own copies: the
// closure that starts it is gone before it runs.
Platform::Async<void> noteRun(std::shared_ptr<std::vector<std::string>> order, std::string name) {
  order->push_back(std::move(name));
  co_return;
}

std::function<Platform::Async<void>()> recording(std::shared_ptr<std::vector<std::string>> order,
                                                 std::string name) {
  return [order = std::move(order), name = std::move(name)] { return noteRun(order, name); };
}

class NotificationMaintenanceTest : public Platform::FeatureTest {
 protected:
  NotificationMaintenanceTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<EventNudgeSchedulerKey>(nudges);
    values.set<MorningOverviewSchedulerKey>(recording(nudges->order, "morning"));
    values.set<FollowUpSchedulerKey>(recording(nudges->order, "follow-ups"));
    Platform::DependencyValues::setProcessDefault(values);
    // The planners wait for the launch's first load; here it has finished.
    Platform::Shared{SharedKeys::finishedSwiftDataSync}.set(true);
  }

  AppOpenMaintenanceCoordinator::Outcome runAt(double seconds) {
    return loop.runToCompletion(
        coordinator.runOnAppOpen(DataManager::live(), Platform::Date(seconds)));
  }

  std::shared_ptr<CountingNudges> nudges = std::make_shared<CountingNudges>();
  AppOpenMaintenanceCoordinator coordinator;
};

TEST_F(NotificationMaintenanceTest, PlannersRunAtTheFirstOpeningAndThenEverySixHours) {
  struct Step {
    double at;
    bool runs;
  };
  const std::vector<Step> steps = {{1000, true},
                                   {1000 + 21'599, false},
                                   {1000 + 21'600, true},
                                   {1000 + 21'600 + 10, false},
                                   {1000 + 50'000, true}};
  int expected = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at);
    EXPECT_EQ(runAt(step.at).ranNotificationMaintenance, step.runs);
    expected += step.runs ? 1 : 0;
    EXPECT_EQ(nudges->refreshes, expected);
  }
}

TEST_F(NotificationMaintenanceTest, ThePlannersRunMorningThenFollowUpsThenNudges) {
  runAt(1000);
  EXPECT_EQ(*nudges->order, (std::vector<std::string>{"morning", "follow-ups", "nudges"}));
}

}  // namespace
}  // namespace Vorna
