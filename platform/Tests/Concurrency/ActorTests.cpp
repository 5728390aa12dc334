#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Tests/Concurrency/BlockOn.hpp"

#include <gmock/gmock.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Platform::Async;

// A counter whose update is deliberately not atomic: a read, a yield-free gap, a write. Two
// updates running at once lose one of them (and ThreadSanitizer sees the race).
class Counter : public Platform::Actor {
 public:
  [[nodiscard]] Async<int> increment() {
    return onActor([this] {
      const bool wasInside = inside_;
      inside_ = true;
      const int read = value_;
      value_ = read + 1;
      overlapped_ = overlapped_ || wasInside;
      inside_ = false;
      return value_;
    });
  }
  int value() const { return value_; }
  bool overlapped() const { return overlapped_; }

 private:
  int value_ = 0;
  bool inside_ = false;
  bool overlapped_ = false;
};

Async<void> incrementMany(Counter* counter, int times) {
  for (int i = 0; i < times; ++i) {
    auto step = counter->increment();
    co_await std::move(step);
  }
}

Async<int> incrementFromManyTasks(Counter* counter) {
  Platform::TaskGroup<void> group;
  for (int i = 0; i < 16; ++i) group.add(incrementMany(counter, 50));
  auto all = group.waitForAll();
  co_await std::move(all);
  co_return counter->value();
}

TEST(Actor, runsOneOperationAtATimeWhenCalledFromManyThreads) {
  Counter counter;
  const int total = Platform::Testing::blockOn(incrementFromManyTasks(&counter));
  EXPECT_EQ(total, 16 * 50);
  EXPECT_FALSE(counter.overlapped());
}

// An actor whose operation awaits a sleep in the middle: the actor is free meanwhile.
class Journal : public Platform::Actor {
 public:
  explicit Journal(std::shared_ptr<Platform::TestClock> clock) : clock_(std::move(clock)) {}
  std::vector<std::string> lines;

  [[nodiscard]] Async<void> slow(std::string name) { return onActor(slowBody(this, std::move(name))); }
  [[nodiscard]] Async<void> quick(std::string name) { return onActor(quickBody(this, std::move(name))); }

 private:
  static Async<void> slowBody(Journal* self, std::string name) {
    self->lines.push_back(name + " starts");
    EXPECT_TRUE(self->isCurrent());
    auto sleeping = self->clock_->sleep(1s);
    co_await std::move(sleeping);
    EXPECT_TRUE(self->isCurrent());  // back on the actor after the await
    self->lines.push_back(name + " ends");
  }
  static Async<void> quickBody(Journal* self, std::string name) {
    self->lines.push_back(name);
    co_return;
  }
  std::shared_ptr<Platform::TestClock> clock_;
};

TEST(Actor, givesWayAtAnAwaitAndResumesTheOperationOnItsTurn) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  Journal journal(clock);
  auto first = Platform::spawn(journal.slow("first"));
  auto second = Platform::spawn(journal.quick("second"));
  loop.runUntilIdle();
  EXPECT_THAT(journal.lines, testing::ElementsAre("first starts", "second"));
  EXPECT_FALSE(first.isFinished());
  EXPECT_TRUE(second.isFinished());

  loop.advance(*clock, 1s);
  EXPECT_THAT(journal.lines, testing::ElementsAre("first starts", "second", "first ends"));
  EXPECT_TRUE(first.isFinished());
}

// The caller resumes on its own actor, with the callee's result or error.
class Caller : public Platform::Actor {
 public:
  [[nodiscard]] Async<std::string> ask(const Platform::Actor* callee, bool fail) {
    return onActor(askBody(this, callee, fail));
  }

 private:
  static Async<std::string> askBody(Caller* self, const Platform::Actor* callee, bool fail) {
    std::string answer;
    try {
      auto asking = callee->onActor([callee, fail] {
        EXPECT_TRUE(callee->isCurrent());
        if (fail) throw std::runtime_error("no answer");
        return std::string("answer");
      });
      answer = co_await std::move(asking);
    } catch (const std::runtime_error& e) {
      answer = e.what();
    }
    EXPECT_TRUE(self->isCurrent());
    EXPECT_FALSE(callee->isCurrent());
    co_return answer;
  }
};

class Callee : public Platform::Actor {};

TEST(Actor, returnsTheResultOrErrorToTheCallersOwnExecutor) {
  Caller caller;
  Callee callee;
  EXPECT_EQ(Platform::Testing::blockOn(caller.ask(&callee, false)), "answer");
  EXPECT_EQ(Platform::Testing::blockOn(caller.ask(&callee, true)), "no answer");
}

// An actor whose operations record what they do, in the order they run (touched on the actor only).
class Ledger : public Platform::Actor {
 public:
  [[nodiscard]] Async<int> add(int n) {
    return onActor([this, n] {
      lines.push_back("add " + std::to_string(n));
      return n + 1;
    });
  }
  [[nodiscard]] Async<int> fail() {
    return onActor([]() -> int { throw std::runtime_error("refused"); });
  }
  // In one turn of the actor: queues a line on the actor's strand, then awaits two of its own
  // operations.
  [[nodiscard]] Async<std::string> nested() {
    return onActor([this]() -> Async<std::string> {
      asio::post(executor(), [this] { lines.push_back("queued"); });
      auto adding = add(1);
      const int added = co_await std::move(adding);
      const bool onActor = isCurrent();
      std::string error;
      try {
        auto failing = fail();
        co_await std::move(failing);
      } catch (const std::runtime_error& refused) {
        error = refused.what();
      }
      co_return std::to_string(added) + (onActor ? " on the actor, " : " elsewhere, ") + error;
    });
  }
  std::vector<std::string> lines;
};

TEST(Actor, anOperationAwaitedFromTheActorsOwnTurnRunsInPlaceWithTheAnswersOfAHop) {
  Platform::TestMainLoop loop;
  Ledger ledger;
  auto inside = Platform::spawn(ledger.nested());
  loop.runUntilIdle();
  ASSERT_TRUE(inside.isFinished());
  EXPECT_EQ(inside.resultNow(), "2 on the actor, refused");
  // In place, as a hop's dispatch onto the strand it runs on would be: the work queued on the
  // strand before the call runs after it.
  EXPECT_THAT(ledger.lines, testing::ElementsAre("add 1", "queued"));
  // Called from elsewhere, the same operations hop onto the actor and answer the same.
  auto outside = Platform::spawn(ledger.add(1));
  auto refused = Platform::spawn(ledger.fail());
  loop.runUntilIdle();
  EXPECT_EQ(outside.resultNow(), 2);
  EXPECT_THROW(refused.resultNow(), std::runtime_error);
  EXPECT_THAT(ledger.lines, testing::ElementsAre("add 1", "queued", "add 1"));
}

TEST(Actor, cancellingTheCallerCancelsTheOperationItAwaitsOnTheActor) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  Journal journal(clock);
  auto task = Platform::spawn(journal.slow("op"));
  loop.runUntilIdle();
  ASSERT_EQ(clock->pendingSleeps(), 1U);
  task.cancel();
  loop.runUntilIdle();
  EXPECT_TRUE(task.isFinished());
  EXPECT_EQ(clock->pendingSleeps(), 0U);
  EXPECT_THAT(journal.lines, testing::ElementsAre("op starts"));
  EXPECT_THROW(task.resultNow(), Platform::CancellationError);
}

}  // namespace

namespace {

// The program's end on the live pools: a slow write runs and another is queued behind it when the
// drain is asked; both finish before the pools stop.
TEST(ActorDrain, WorkQueuedBeforeTheDrainFinishesBeforeThePoolsStop) {
  Counter counter;
  std::atomic<bool> slowDone{false};
  asio::post(counter.executor(), [&slowDone] {
    std::this_thread::sleep_for(200ms);
    slowDone = true;
  });
  auto queued = Platform::spawn(counter.executor(), counter.increment());
  EXPECT_TRUE(counter.drain(5s));
  EXPECT_TRUE(slowDone.load());
  EXPECT_EQ(counter.value(), 1);
  Platform::Executors::shutdown();

  // A drain that runs out of time says so.
  Counter stuck;
  asio::post(stuck.executor(), [] { std::this_thread::sleep_for(300ms); });
  EXPECT_FALSE(stuck.drain(20ms));
  EXPECT_TRUE(stuck.drain(5s));
  Platform::Executors::shutdown();
}

}  // namespace
