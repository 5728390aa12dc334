/*
 * Records the name in force at each stage of a task's path and compares the whole trail as one
 * string, so a lost or leaked override shows at the step where it happened. The same journey runs
 * on a test loop, where the order is under control, and on the live pool, where many tasks share
 * two actors. Neighbouring tasks without the override serve as the control.
 */
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/WithDependencies.hpp"

#include <gmock/gmock.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

// The values in force travel with a task: through spawn, actor hops and back, and every await.

namespace {

using namespace std::chrono_literals;
using Platform::Async;
using Platform::DependencyValues;

struct NameKey {
  using Value = std::string;
  static constexpr std::string_view name = "name";
  static Value liveValue() { return "base"; }
  static Value testValue() { return "base"; }
};

// Makes the wrapper afresh for each read, so the answer depends on the values in force at the call
// and not on where a wrapper was created.
std::string currentName() { return Platform::Dependency<NameKey>{}(); }

void override(DependencyValues& d, std::string name) { d.set<NameKey>(std::move(name)); }

class Hop : public Platform::Actor {
 public:
  // The lambda holds this, so the actor must outlive the task that awaits the result.
  [[nodiscard]] Async<std::string> read() const {
    return onActor([this] {
      EXPECT_TRUE(isCurrent());
      return currentName();
    });
  }
  [[nodiscard]] Async<std::string> readThrough(const Hop* next) const { return onActor(readThroughBody(this, next)); }

 private:
  // Reads on self, hops to next, then reads on self again, which gives "self > next > self". It is
  // static and takes both actors as pointers, so both have to live until it ends.
  static Async<std::string> readThroughBody(const Hop* self, const Hop* next) {
    std::string seen = currentName();
    auto nested = next->read();
    seen += " > " + co_await std::move(nested);
    EXPECT_TRUE(self->isCurrent());
    seen += " > " + currentName();
    co_return seen;
  }
};

// Reads the name only after the sleep, so the values must survive a suspension and not just the
// start of the task.
Async<std::string> readAfterSleep(std::shared_ptr<Platform::Clock> clock) {
  auto sleeping = clock->sleep(1s);
  co_await std::move(sleeping);
  co_return currentName();
}

// The path of the issue: two actor hops (one inside the other), back, then a spawn that hops
// again; the name is read at every step.
Async<std::string> journey(const Hop* first, const Hop* second) {
  auto hops = first->readThrough(second);
  std::string seen = co_await std::move(hops);
  seen += " | back " + currentName();
  // The child is started after the hops, from inside the task, so it can only get the override
  // from its parent's values.
  auto child = Platform::spawn(second->read());
  auto childValue = child.value();
  seen += " | spawned " + co_await std::move(childValue);
  co_return seen;
}

TEST(DependencyPropagation, anOverrideReachesTasksStartedInsideItsScopeAndNotThoseOutside) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  auto outside = Platform::spawn(readAfterSleep(clock));
  // The scope closes as soon as spawn returns, and the clock has not moved yet. The name is read
  // later, in advance, so the task must have taken the values along when it was spawned.
  auto inside = Platform::withDependencies([](DependencyValues& d) { override(d, "override"); },
                                           [&] { return Platform::spawn(readAfterSleep(clock)); });
  auto afterwards = Platform::spawn(readAfterSleep(clock));
  loop.advance(*clock, 1s);
  EXPECT_EQ(outside.resultNow(), "base");
  EXPECT_EQ(inside.resultNow(), "override");
  EXPECT_EQ(afterwards.resultNow(), "base");
}

TEST(DependencyPropagation, anOverrideSurvivesTwoActorHopsAndASpawnOnTheTestLoop) {
  Platform::TestMainLoop loop;
  Hop first;
  Hop second;
  // Both journeys are queued before the loop runs and use the same two actors, so an override left
  // behind on an actor would show up in the other trail.
  auto outside = Platform::spawn(journey(&first, &second));
  auto inside = Platform::withDependencies([](DependencyValues& d) { override(d, "override"); },
                                           [&] { return Platform::spawn(journey(&first, &second)); });
  loop.runUntilIdle();
  EXPECT_EQ(inside.resultNow(), "override > override > override | back override | spawned override");
  EXPECT_EQ(outside.resultNow(), "base > base > base | back base | spawned base");
}

// The same on the live pool, many journeys at once with different overrides, so that handlers of
// different tasks interleave on the same threads and actors (and ThreadSanitizer watches).
TEST(DependencyPropagation, concurrentTasksOnThePoolEachKeepTheirOwnValues) {
  Hop first;
  Hop second;
  std::vector<Platform::TaskHandle<std::string>> tasks;
  for (int i = 0; i < 24; ++i) {
    const std::string name = "task" + std::to_string(i);
    // The name is passed on by value, so nothing refers to the loop's local string once the
    // iteration is over.
    tasks.push_back(Platform::withDependencies([&](DependencyValues& d) { override(d, name); },
                                               [&] { return Platform::spawn(journey(&first, &second)); }));
  }
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    std::promise<void> ended;
    // There is no test loop to drive here, so the thread blocks on a promise until the task has
    // ended; only then is resultNow read.
    tasks[i].onFinish([&ended] { ended.set_value(); });
    ended.get_future().wait();
    const std::string n = "task" + std::to_string(i);
    EXPECT_EQ(tasks[i].resultNow(), n + " > " + n + " > " + n + " | back " + n + " | spawned " + n);
  }
}

Async<std::string> scopedAwait(std::shared_ptr<Platform::Clock> clock) {
  std::string seen = currentName();
  // The operation is created before the override is applied, as an argument of the call. It still
  // reads "scoped", because the override is in force when the operation resumes from its sleep.
  auto scoped = Platform::withDependencies([](DependencyValues& d) { override(d, "scoped"); }, readAfterSleep(clock));
  seen += " " + co_await std::move(scoped);
  seen += " " + currentName();
  co_return seen;
}

TEST(DependencyPropagation, theAwaitableFormOverridesForTheAwaitedOperationOnly) {
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  auto task = Platform::spawn(scopedAwait(clock));
  loop.advance(*clock, 1s);
  EXPECT_EQ(task.resultNow(), "base scoped base");
}

}  // namespace
