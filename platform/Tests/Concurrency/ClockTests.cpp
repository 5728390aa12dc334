#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Tests/Concurrency/BlockOn.hpp"

#include <gmock/gmock.h>

#include <future>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Platform::Async;
using Platform::Duration;

struct Wake {
  std::string name;
  Duration at;  // the clock's time when the sleeper woke
  bool operator==(const Wake&) const = default;
};

Async<void> sleepThenRecord(std::shared_ptr<Platform::TestClock> clock, Duration d, std::string name,
                            std::vector<Wake>* log) {
  auto sleeping = clock->sleep(d);
  co_await std::move(sleeping);
  log->push_back({name, clock->now().time_since_epoch()});
}

TEST(TestClock, firesSleepsInDeadlineOrderAndEqualDeadlinesInStartOrder) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  std::vector<Wake> log;
  const struct {
    Duration delay;
    const char* name;
  } sleepers[] = {{300ms, "c"}, {100ms, "a1"}, {200ms, "b"}, {100ms, "a2"}};
  for (const auto& s : sleepers) Platform::spawn(sleepThenRecord(clock, s.delay, s.name, &log));
  loop.runUntilIdle();
  EXPECT_EQ(clock->nextDeadline(), Platform::Instant(100ms));

  loop.advance(*clock, 250ms);
  EXPECT_EQ(log, (std::vector<Wake>{{"a1", 100ms}, {"a2", 100ms}, {"b", 200ms}}));
  EXPECT_EQ(clock->now(), Platform::Instant(250ms));

  loop.advance(*clock, 49ms);
  EXPECT_EQ(log.size(), 3U);
  loop.advance(*clock, 1ms);
  EXPECT_EQ(log.back(), (Wake{"c", 300ms}));
  EXPECT_EQ(clock->pendingSleeps(), 0U);
}

// What a wake-up starts runs before the next wake-up, and a sleep it starts that falls due within
// the same advance fires in it too (a debounce restarted by a keystroke).
Async<void> chain(std::shared_ptr<Platform::TestClock> clock, std::vector<Wake>* log) {
  auto first = clock->sleep(100ms);
  co_await std::move(first);
  log->push_back({"first", clock->now().time_since_epoch()});
  auto second = clock->sleep(100ms);
  co_await std::move(second);
  log->push_back({"second", clock->now().time_since_epoch()});
}

TEST(TestClock, aSleepStartedByAWakeUpFiresWithinTheSameAdvance) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  std::vector<Wake> log;
  Platform::spawn(chain(clock, &log));
  Platform::spawn(sleepThenRecord(clock, 150ms, "middle", &log));
  loop.advance(*clock, 1s);
  EXPECT_EQ(log, (std::vector<Wake>{{"first", 100ms}, {"middle", 150ms}, {"second", 200ms}}));
}

Async<void> sleepAndMark(Platform::ClockRef clock, Duration d, bool* reachedEnd,
                         std::promise<void>* started = nullptr) {
  if (started) started->set_value();
  auto sleeping = clock->sleep(d);
  co_await std::move(sleeping);
  *reachedEnd = true;
}

// A cancelled task's sleep ends at once with a cancellation error, on either clock and whether the
// task was cancelled before or during the sleep; nothing after the sleep runs.
TEST(Clock, aCancelledTasksSleepEndsEarlyWithACancellationError) {
  const struct {
    bool live;
    bool cancelBeforeStart;
  } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "live " << c.live << ", before start " << c.cancelBeforeStart);
    bool reachedEnd = false;
    if (c.live) {
      // An hour on the real clock: the test would time out if the sleep did not end early.
      // The task tells when it is about to sleep; a cancellation arriving before it parks is
      // delivered on its strand after it has parked.
      std::promise<void> started;
      auto task = Platform::spawn(
          sleepAndMark(Platform::ContinuousClock::shared(), 1h, &reachedEnd, c.cancelBeforeStart ? nullptr : &started));
      if (!c.cancelBeforeStart) started.get_future().wait();
      task.cancel();
      std::promise<void> ended;
      task.onFinish([&ended] { ended.set_value(); });
      ended.get_future().wait();
      EXPECT_THROW(task.resultNow(), Platform::CancellationError);
    } else {
      Platform::TestMainLoop loop;
      auto clock = std::make_shared<Platform::TestClock>();
      auto task = Platform::spawn(sleepAndMark(clock, 1h, &reachedEnd));
      if (!c.cancelBeforeStart) {
        loop.runUntilIdle();
        EXPECT_EQ(clock->pendingSleeps(), 1U);
      }
      task.cancel();
      loop.runUntilIdle();
      ASSERT_TRUE(task.isFinished());
      EXPECT_THROW(task.resultNow(), Platform::CancellationError);
      EXPECT_EQ(clock->pendingSleeps(), 0U);
      EXPECT_EQ(clock->now(), Platform::Instant{});
    }
    EXPECT_FALSE(reachedEnd);
  }
}

TEST(ContinuousClock, aShortSleepEndsNormallyAndTheClockMovesForward) {
  const auto clock = Platform::ContinuousClock::shared();
  const auto before = clock->now();
  bool reachedEnd = false;
  Platform::Testing::blockOn(sleepAndMark(clock, 1ms, &reachedEnd));
  EXPECT_TRUE(reachedEnd);
  EXPECT_GE(clock->now() - before, 1ms);
}

TEST(ScheduleOnMain, runsTheActionOnTheMainActorOnceTheDelayHasPassedOnTheClock) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  std::vector<Duration> ranAt;
  Platform::scheduleOnMain(clock, 3s, [&] {
    EXPECT_TRUE(Platform::MainActor::isCurrent());
    ranAt.push_back(clock->now().time_since_epoch());
  });
  auto dropped = Platform::scheduleOnMain(clock, 1s, [&] { ranAt.push_back(Duration(-1)); });
  dropped.cancel();
  loop.advance(*clock, 2999ms);
  EXPECT_TRUE(ranAt.empty());
  loop.advance(*clock, 1ms);
  EXPECT_EQ(ranAt, std::vector<Duration>{3s});
}

}  // namespace

namespace {

Async<void> awaitSleeper(Platform::TaskHandle<void> sleeper) {
  auto waiting = sleeper.value();
  co_await std::move(waiting);
}

// A clock that outlives the loop (a dependency value held by the process default, say) with
// tasks still asleep on it, and a task awaiting one of them: destroying the loop releases them
// all without resuming them, and the clock can go later.
TEST(TestMainLoop, releasesTasksStillParkedOnItWhenDestroyed) {
  auto clock = std::make_shared<Platform::TestClock>();
  bool reachedEnd = false;
  {
    Platform::TestMainLoop loop;
    auto sleeper = Platform::spawn(sleepAndMark(clock, 1h, &reachedEnd));
    Platform::spawn(awaitSleeper(sleeper));
    loop.runUntilIdle();
    EXPECT_EQ(clock->pendingSleeps(), 1U);
  }
  EXPECT_EQ(clock->pendingSleeps(), 0U);
  clock->advance(2h);
  EXPECT_FALSE(reachedEnd);
}

}  // namespace
