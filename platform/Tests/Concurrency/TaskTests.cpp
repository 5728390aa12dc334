/*
 * Checks how spawned tasks and task groups start, finish, fail and get cancelled. Most tests run
 * small coroutines on a test main loop with a test clock, so the lengths of the sleeps decide
 * which task ends first and no real time is waited for. The tests move the loop, then read the
 * outcome from the task's handle and from the number of sleeps still pending on the clock. One
 * test uses the live pool instead, because it needs children on different threads at once.
 */
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Tests/Concurrency/BlockOn.hpp"

#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Platform::Async;
using Platform::Duration;

// The child most tests share: `d` sets when it ends and `value` tells which one it was. A failure
// is thrown after the sleep, so it too arrives at the deadline. A cancellation during the sleep
// throws out of the `co_await`, and nothing below it runs.
Async<int> afterSleep(std::shared_ptr<Platform::TestClock> clock, Duration d, int value, bool fail = false) {
  auto sleeping = clock->sleep(d);
  co_await std::move(sleeping);
  if (fail) throw std::runtime_error("child " + std::to_string(value) + " failed");
  co_return value;
}

TEST(Spawn, startsLaterGivesItsValueAndCancelsOnlyItsOwnTask) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  auto kept = Platform::spawn(afterSleep(clock, 1s, 7));
  auto cancelled = Platform::spawn(afterSleep(clock, 1s, 8));
  EXPECT_EQ(clock->pendingSleeps(), 0U);  // nothing runs inside spawn()
  // Parks both tasks on the clock first, so the cancellation meets a sleep in progress. Both share
  // the 1s deadline, so only the cancellation can make their outcomes differ.
  loop.runUntilIdle();
  cancelled.cancel();
  loop.advance(*clock, 1s);
  ASSERT_TRUE(kept.isFinished());
  EXPECT_EQ(kept.resultNow(), 7);
  EXPECT_FALSE(kept.isCancelled());
  EXPECT_TRUE(cancelled.isCancelled());
  EXPECT_THROW(cancelled.resultNow(), Platform::CancellationError);
}

Async<std::string> awaitValue(Platform::TaskHandle<int> task) {
  try {
    auto value = task.value();
    const int v = co_await std::move(value);
    co_return std::to_string(v);
  } catch (const std::runtime_error& e) {
    co_return std::string(e.what());
  }
}

TEST(Spawn, awaitingTheValueGivesTheResultOrTheTasksOwnError) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  auto good = Platform::spawn(awaitValue(Platform::spawn(afterSleep(clock, 1s, 5))));
  auto bad = Platform::spawn(awaitValue(Platform::spawn(afterSleep(clock, 1s, 6, true))));
  // The tasks have not started yet: the advance first lets them reach their sleeps at time 0, so
  // deadlines of 1s fall due within it.
  loop.advance(*clock, 1s);
  EXPECT_EQ(good.resultNow(), "5");
  EXPECT_EQ(bad.resultNow(), "child 6 failed");
}

Async<void> failAfter(std::shared_ptr<Platform::TestClock> clock) {
  auto sleeping = clock->sleep(1s);
  co_await std::move(sleeping);
  throw std::runtime_error("lost");
}

TEST(Spawn, reportsTheErrorOfATaskWhoseHandlesAreGoneButNotCancellations) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  std::vector<std::string> reported;
  // The handler writes to a local of this test, so the previous one has to be put back before the
  // test returns.
  auto previous = Platform::TaskErrors::install([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      reported.emplace_back(e.what());
    }
  });
  auto held = Platform::spawn(failAfter(clock));
  Platform::spawn(failAfter(clock));
  // Cancelled before it runs and its handle dropped at once: it ends with a cancellation, which
  // must not be reported.
  Platform::spawn(failAfter(clock)).cancel();
  loop.advance(*clock, 1s);
  EXPECT_EQ(reported, std::vector<std::string>{"lost"});  // the held one is the handle's to read
  EXPECT_THROW(held.resultNow(), std::runtime_error);
  Platform::TaskErrors::install(std::move(previous));
}

Async<bool> loopUntilCancelled(int* rounds) {
  for (;;) {
    ++*rounds;
    auto yield = Platform::checkCancellation();
    co_await std::move(yield);
    // A bound, so that a missed cancellation ends the task with a value instead of spinning the
    // loop forever.
    if (*rounds > 1000) co_return false;
  }
}

TEST(Spawn, checkCancellationSeesACancellationThatCameBetweenTwoChecks) {
  Platform::TestMainLoop loop;
  int rounds = 0;
  auto task = Platform::spawn(loopUntilCancelled(&rounds));
  task.cancel();  // before it ever ran
  loop.runUntilIdle();
  EXPECT_THROW(task.resultNow(), Platform::CancellationError);
  // The count goes up before the first check, so 0 shows that the body was never entered.
  EXPECT_EQ(rounds, 0);
}

// ---- task groups

Async<std::vector<int>> collect(std::shared_ptr<Platform::TestClock> clock, std::vector<std::pair<Duration, int>> children) {
  Platform::TaskGroup<int> group;
  for (const auto& [delay, value] : children) group.add(afterSleep(clock, delay, value));
  std::vector<int> order;
  for (;;) {
    auto step = group.next();
    auto value = co_await std::move(step);
    // An empty value means that no child is left to wait for.
    if (!value) break;
    order.push_back(*value);
  }
  co_return order;
}

TEST(TaskGroup, yieldsChildResultsInTheOrderTheyFinish) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  auto task = Platform::spawn(collect(clock, {{3s, 3}, {1s, 1}, {2s, 2}, {0s, 0}}));
  loop.advance(*clock, 3s);
  ASSERT_TRUE(task.isFinished());
  EXPECT_EQ(task.resultNow(), (std::vector<int>{0, 1, 2, 3}));
}

TEST(TaskGroup, runsChildrenConcurrentlyOnThePool) {
  // Two children on the live pool (it has at least two threads), each waiting for the other to
  // have started: only concurrent children can finish.
  struct Barrier {
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
  };
  auto barrier = std::make_shared<Barrier>();
  // Blocks its thread instead of suspending, so a lone thread would wait forever in the first
  // child. The barrier is a parameter, not a capture, so the coroutine's frame keeps it alive.
  auto child = [](std::shared_ptr<Barrier> b) -> Async<int> {
    std::unique_lock lock(b->mutex);
    ++b->arrived;
    b->changed.notify_all();
    b->changed.wait(lock, [&] { return b->arrived >= 2; });
    co_return 1;
  };
  auto run = [](decltype(child) make, std::shared_ptr<Barrier> b) -> Async<int> {
    Platform::TaskGroup<int> group;
    for (int i = 0; i < 2; ++i) group.add(make(b));
    int sum = 0;
    for (;;) {
      auto step = group.next();
      auto v = co_await std::move(step);
      if (!v) break;
      sum += *v;
    }
    co_return sum;
  };
  EXPECT_EQ(Platform::Testing::blockOn(run(child, barrier)), 2);
}

Async<std::string> firstError(std::shared_ptr<Platform::TestClock> clock) {
  Platform::TaskGroup<int> group;
  group.add(afterSleep(clock, 2s, 2));
  group.add(afterSleep(clock, 1s, 1, true));
  try {
    auto step = group.next();
    auto value = co_await std::move(step);
    co_return "value " + std::to_string(value.value_or(-1));
  } catch (const std::runtime_error& e) {
    co_return std::string(e.what());
  }
}  // leaving the scope cancels the child still sleeping

TEST(TaskGroup, rethrowsAChildsErrorAndCancelsTheRestWhenDestroyed) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  auto task = Platform::spawn(firstError(clock));
  loop.advance(*clock, 1s);
  ASSERT_TRUE(task.isFinished());
  EXPECT_EQ(task.resultNow(), "child 1 failed");
  // At 1s the other child's 2s sleep is not yet due, so only its cancellation can have removed it.
  EXPECT_EQ(clock->pendingSleeps(), 0U);
}

TEST(TaskGroup, aCancelledParentWaitingForTheNextResultCancelsTheChildren) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  auto task = Platform::spawn(collect(clock, {{1s, 1}, {2s, 2}}));
  loop.runUntilIdle();
  // Both sleeps belong to the children; the parent is waiting in `next()`. The clock does not move
  // after this, so the later count of 0 comes from the cancellation passing down to them.
  EXPECT_EQ(clock->pendingSleeps(), 2U);
  task.cancel();
  loop.runUntilIdle();
  EXPECT_THROW(task.resultNow(), Platform::CancellationError);
  EXPECT_EQ(clock->pendingSleeps(), 0U);
}

}  // namespace
