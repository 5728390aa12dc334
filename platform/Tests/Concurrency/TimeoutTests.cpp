/*
 * Races an operation against a time limit and turns the end of the race into a value a test can
 * compare. The first test drives the race on a clock moved by hand, so 30 s pass without real
 * waiting; the second uses the real clock, because its child blocks a thread.
 */
#include "platform/Concurrency/Timeout.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Tests/Concurrency/BlockOn.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Platform::Async;
using Platform::Duration;

// The failure is thrown only after the sleep, so a failing child also takes its full work time.
Async<std::string> sleepy(std::shared_ptr<Platform::TestClock> clock, Duration d, bool fail) {
  auto sleeping = clock->sleep(d);
  co_await std::move(sleeping);
  if (fail) throw std::runtime_error("tool failed");
  co_return "result";
}

Async<std::string> race(std::shared_ptr<Platform::TestClock> clock, Duration work, Duration limit, bool fail) {
  try {
    auto racing = Platform::withTimeout<std::string>(clock, limit, sleepy(clock, work, fail));
    co_return co_await std::move(racing);
  } catch (const Platform::TimeoutError&) {
    co_return "timeout";
  } catch (const std::runtime_error& error) {
    co_return error.what();
  }
}

TEST(WithTimeout, TheFirstChildToEndDecidesAndTheOtherIsCancelled) {
  struct Case {
    Duration work;
    Duration limit;
    bool fail;
    const char* outcome;
  };
  // With work 1 s and limit 12 s the child ends first, by value or by error; with 20 s the limit
  // does. A limit of -5 s has passed before the start, so even 1 s of work loses.
  for (const Case c : {Case{1s, 12s, false, "result"}, Case{1s, 12s, true, "tool failed"}, Case{20s, 12s, false, "timeout"},
                       Case{1s, -5s, false, "timeout"}}) {
    Platform::TestMainLoop loop;
    auto clock = std::make_shared<Platform::TestClock>();
    auto task = Platform::spawn(race(clock, c.work, c.limit, c.fail));
    loop.advance(*clock, 30s);
    ASSERT_TRUE(task.isFinished());
    EXPECT_EQ(task.resultNow(), c.outcome);
    EXPECT_EQ(clock->pendingSleeps(), 0U);
  }
}

TEST(WithTimeout, ALostRaceReturnsOnlyAfterAChildSlowToHonourCancellationHasEnded) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  auto stubborn = [](std::shared_ptr<std::atomic<bool>> flag) -> Async<int> {
    std::this_thread::sleep_for(150ms);  // work that never looks at its cancellation
    flag->store(true);
    co_return 1;
  };
  // The factory and the flag are parameters because a coroutine frame keeps its own copies of
  // those; captures would stay in the closure object.
  auto run = [](decltype(stubborn) make, std::shared_ptr<std::atomic<bool>> flag) -> Async<bool> {
    try {
      auto racing = Platform::withTimeout<int>(Platform::ContinuousClock::shared(), 1ms, make(flag));
      (void)co_await std::move(racing);
    } catch (const Platform::TimeoutError&) {
      co_return flag->load();
    }
    co_return false;
  };
  EXPECT_TRUE(Platform::Testing::blockOn(run(stubborn, ended)));
}

}  // namespace
