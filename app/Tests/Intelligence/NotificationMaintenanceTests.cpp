// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/Concurrency/Asio.hpp"
// clang-format off
#include <gmock/gmock.h>
// clang-format on

#include <memory>
#include <vector>

#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Sync/AppOpenMaintenanceCoordinator.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/FeatureTest.hpp"

namespace Vorna {
namespace {

struct CountingNudges final : EventNudgeScheduler {
  Platform::Async<void> refreshNudges() const override {
    ++refreshes;
    co_return;
  }
  mutable int refreshes = 0;
};

class NotificationMaintenanceTest : public Platform::FeatureTest {
 protected:
  NotificationMaintenanceTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<EventNudgeSchedulerKey>(nudges);
    Platform::DependencyValues::setProcessDefault(values);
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

}  // namespace
}  // namespace Vorna
