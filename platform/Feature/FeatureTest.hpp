#pragma once

// The fixture of reducer tests. Before the test body (and so before any state opens a shared key)
// it gives the test a fresh VORNA_HOME with every shared key reset, and makes the test base of the
// dependencies the process default, with `date` pinned and its TestClock as `continuousClock`.
// Stores, effect bodies, actors and timers all run on its TestMainLoop, on the test's thread.
//
//   struct SearchTest : Platform::FeatureTest {};
//   TEST_F(SearchTest, ...) {
//     auto store = testStore<SearchFeature>(SearchFeature::State{}, [&](auto& deps) { ... });
//     ...
//   }
//
// Include from test programs only.

#include <memory>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "platform/Base/Date.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Platform {

class FeatureTest : public ::testing::Test {
 public:
  // The instant `date` gives in every feature test: 2023-11-14 22:13:20 UTC.
  static constexpr Date pinnedDate = Date::fromTimeIntervalSince1970(1'700'000'000);

 protected:
  FeatureTest() {
    auto values = DependencyValues::base(DependencyValues::Mode::test);
    values.set<DateKey>(DateGenerator::constant(pinnedDate));
    values.set<ContinuousClockKey>(clock);
    previousDefault_ = DependencyValues::processDefault();
    DependencyValues::setProcessDefault(values);
  }
  ~FeatureTest() override {
    // What is still queued on the loop runs under this test's values: run after the restore, it
    // would make the process's own values, over a loop that is about to go.
    loop.runUntilIdle();
    if (previousDefault_) {
      DependencyValues::setProcessDefault(std::move(*previousDefault_));
    }
  }

  // A test store on this fixture's loop and clock, over the fixture's dependency values.
  template <Feature F>
  TestStore<F> testStore(typename F::State initial, typename TestStore<F>::Prepare prepare = {}, F feature = {},
                         std::source_location created = std::source_location::current()) {
    return TestStore<F>(
        loop, clock, std::move(initial),
        [prepare = std::move(prepare)](DependencyValues& deps) {
          deps.set<DateKey>(DateGenerator::constant(pinnedDate));
          if (prepare) {
            prepare(deps);
          }
        },
        std::move(feature), created);
  }

  SharedTesting::TemporaryHome home;
  TestMainLoop loop;
  std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();

 private:
  std::optional<DependencyValues> previousDefault_;
};

}  // namespace Platform
