/*
 * Drives the logic of a single task row through a test store: completing, dragging, highlighting
 * and selecting. A test builds rows over a recording task store and one DelayedCompletions, sends
 * actions together with the state change it expects, then compares the recorded ids. Selections,
 * pending completions and drag data live in shared keys, so tests seed and read them directly, and
 * a change made outside a row turns up in that row's state at its next action. Delays pass by
 * advancing the test clock, which makes it possible to check the millisecond before a commit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabaseClient.hpp"
#include "app/Sources/Data/TaskUtils/DelayedCompletions.hpp"
#include "app/Sources/Data/TaskUtils/TaskDragDrop.hpp"
#include "app/Sources/Tasks/TaskFeature.hpp"
#include "platform/Feature/FeatureTest.hpp"

using namespace std::chrono_literals;

namespace Vorna {
namespace {

using F = TaskFeature;
using ZelCore::TaskDo;

// The store calls a row makes, and a switch that makes them fail.
struct RecordingTaskStore {
  // Ids in call order; duplicates are kept, so a double commit shows up as a second entry.
  std::vector<std::string> completed;
  bool fails = false;

  // The caller passes the owning pointer because a plain struct cannot make one from this. The
  // closure keeps a copy, so the recorder lives at least as long as the client that writes to it.
  TaskDatabaseClient client(const std::shared_ptr<RecordingTaskStore>& self) const {
    auto client = TaskDatabaseClient::testValue();
    client.completeTask = [self](std::string id) -> Platform::Async<void> {
      // Recorded before the failure check, so a call that throws still counts as made.
      self->completed.push_back(id);
      if (self->fails) throw std::runtime_error("disk full");
      co_return;
    };
    return client;
  }
};

// The default id T1 is also the one observePending sends and the click table counts.
TaskDo makeTask(std::string id = "T1", std::string projectID = "P1", bool done = false) {
  TaskDo task;
  task.id = std::move(id);
  task.title = "Write the report";
  task.projectID = std::move(projectID);
  task.done = done;
  return task;
}

struct TaskFeatureTest : Platform::FeatureTest {
  std::shared_ptr<RecordingTaskStore> taskStore = std::make_shared<RecordingTaskStore>();
  // One instance for all rows of a test: a wait started by one row has to be reachable from
  // another row, and from the test itself through commitAll.
  std::shared_ptr<DelayedCompletions> completions = std::make_shared<DelayedCompletions>();

  // Without a delay a click goes to the store at once; with one it is first put on the pending
  // list.
  Platform::TestStore<F> row(const TaskDo& task, std::optional<Platform::Duration> delay, bool inToday = false) {
    return testStore<F>(F::State(inToday, task, delay), [this](Platform::DependencyValues& deps) {
      deps.set<TaskDatabaseKey>(taskStore->client(taskStore));
      deps.set<DelayedCompletionsKey>(completions);
    });
  }
  // A change made by the delayed completions, seen by the next action of the row.
  static void observePending(Platform::TestStore<F>& store, std::vector<std::string> pending) {
    // TaskSelected is just a carrier here. The expectation names nothing but the pending list, so
    // the action itself must leave the rest of the row's state alone.
    store.send(F::TaskSelected{"T1"}, [&](F::State& s) { s.pendingCompletions.set(pending); });
  }
};

// The delay counts from the last click that ticks the task. With clicks at 0, 300 and 600 ms, the
// first wait is taken back by the second click and the store is called at 1600 ms, not at 1000 ms.
TEST_F(TaskFeatureTest, ClickSequencesCompleteOnceAfterTheDelayOrNotAtAll) {
  struct Click {
    // Measured from the previous click, not from the start of the sequence.
    Platform::Duration waitBefore;
    bool done;      // after the click
    bool pending;   // after the click
  };
  struct Row {
    const char* name;
    std::optional<Platform::Duration> delay;
    const char* projectID;
    bool startsDone;
    std::vector<Click> clicks;
    Platform::Duration firstCallAfterLastClick;  // -1: never, 0: at once
    std::size_t calls;
  };
  const Platform::Duration never = -1ms;
  const Row rows[] = {
      {"one click waits one second, then stores once", 1s, "P1", false, {{0ms, true, true}}, 1s, 1},
      {"a second click within the delay takes it back", 1s, "P1", false,
       {{0ms, true, true}, {500ms, false, false}}, never, 0},
      {"three clicks leave one completion, one full delay after the third", 1s, "P1", false,
       {{0ms, true, true}, {300ms, false, false}, {300ms, true, true}}, 1s, 1},
      {"a task of the completed list goes to the store at once", 1s, "completed", true, {{0ms, false, false}}, 0ms, 1},
      {"a task of the deleted list goes to the store at once", 1s, "deleted", false, {{0ms, true, false}}, 0ms, 1},
      {"without a delay every click goes to the store", std::nullopt, "P1", false,
       {{0ms, true, false}, {100ms, false, false}}, 0ms, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The recorder belongs to the fixture and would otherwise carry the ids of the previous table
    // row into this one.
    taskStore->completed.clear();
    // Seeded with another id so that clearing the selection on the first click is a real change.
    Platform::Shared(SharedKeys::selectedTask).set("another task");
    {
      // The loop variable hides the method of the same name, hence the explicit this.
      auto store = this->row(makeTask("T1", row.projectID, row.startsDone), row.delay);
      for (const auto& click : row.clicks) {
        store.advance(click.waitBefore);
        store.send(F::DoneButtonTapped{row.projectID}, [&](F::State& s) {
          s.task.done = click.done;
          s.selectedTask.set(std::nullopt);  // every click clears the selection
          s.pendingCompletions.set(click.pending ? std::vector<std::string>{"T1"} : std::vector<std::string>{});
        });
      }
      // Brackets the moment of the commit: for a delay of 1 s nothing may be stored after 999 ms,
      // and the call must have happened one millisecond later.
      if (row.firstCallAfterLastClick > 0ms) {
        store.advance(row.firstCallAfterLastClick - 1ms);
        EXPECT_TRUE(taskStore->completed.empty());
        store.advance(1ms);
        observePending(store, {});
      } else {
        // Serves both 0 ms and never. Two seconds exceed the longest delay in the table, so a late
        // or second call would still reach the count below.
        store.advance(2s);
      }
    }
    // A count of 0 gives an empty list, so this also proves that a cancelled completion stored
    // nothing.
    EXPECT_EQ(taskStore->completed, std::vector<std::string>(row.calls, "T1"));
  }
}

TEST_F(TaskFeatureTest, ACompletionOutlivesTheRowThatStartedItAndCommitsOnce) {
  {
    auto store = row(makeTask(), 1s);
    store.send(F::DoneButtonTapped{"P1"}, [](F::State& s) {
      s.task.done = true;
      s.pendingCompletions.set({"T1"});
    });
  }  // the list renewed its group: the row's store is gone
  // No row store is left to advance, so the loop and the clock are driven directly.
  loop.advance(*clock, 1s);
  EXPECT_EQ(taskStore->completed, std::vector<std::string>{"T1"});
  EXPECT_TRUE(Platform::Shared(SharedKeys::pendingCompletions).value().empty());
  loop.advance(*clock, 5s);
  EXPECT_EQ(taskStore->completed.size(), 1u);
}

// The second store takes back a wait it did not start, which works because both the pending list
// and the DelayedCompletions are shared.
TEST_F(TaskFeatureTest, ARowBuiltWhileItsTaskWaitsShowsItTickedAndTakesItBack) {
  {
    auto first = row(makeTask(), 1s);
    first.send(F::DoneButtonTapped{"P1"}, [](F::State& s) {
      s.task.done = true;
      s.pendingCompletions.set({"T1"});
    });
  }
  auto rebuilt = row(makeTask(), 1s);  // the list's copy: not done yet
  // The copy carries done = false, so the tick has to come from T1 being on the shared pending
  // list.
  EXPECT_TRUE(rebuilt.state().showsDone());
  EXPECT_TRUE(rebuilt.state().hasPendingCompletion());
  rebuilt.send(F::DoneButtonTapped{"P1"}, [](F::State& s) {
    s.task.done = false;
    s.pendingCompletions.set({});
  });
  EXPECT_FALSE(rebuilt.state().showsDone());
  // Well past the 1 s wait begun by the first row; a wait that was only hidden and not cancelled
  // would store T1 here.
  rebuilt.advance(3s);
  EXPECT_TRUE(taskStore->completed.empty());
}

TEST_F(TaskFeatureTest, AKeptRowGivenAChangedTaskWhileWaitingStaysTicked) {
  auto store = row(makeTask(), 1s);
  store.send(F::DoneButtonTapped{"P1"}, [](F::State& s) {
    s.task.done = true;
    s.pendingCompletions.set({"T1"});
  });
  TaskDo renewed = makeTask();
  renewed.title = "Write the report today";  // a sync brought a new title; the stored task is open
  // The binding replaces the whole task, which puts done back to false, yet it must not cancel the
  // running wait.
  store.send(F::Binding::set<&F::State::task>(renewed), [&](F::State& s) { s.task = renewed; });
  EXPECT_TRUE(store.state().showsDone());
  store.advance(1s);
  observePending(store, {});
  EXPECT_EQ(taskStore->completed, std::vector<std::string>{"T1"});
}

TEST_F(TaskFeatureTest, CommitPendingCompletionAndQuitStoreWhatWaitsAtOnce) {
  auto first = row(makeTask("T1"), 1s);
  auto second = row(makeTask("T2"), 1s);
  first.send(F::DoneButtonTapped{"P1"}, [](F::State& s) {
    s.task.done = true;
    s.pendingCompletions.set({"T1"});
  });
  second.send(F::DoneButtonTapped{"P1"}, [](F::State& s) {
    s.task.done = true;
    // The second row sees the first row's id too, in click order, since both read one list.
    s.pendingCompletions.set({"T1", "T2"});
  });
  // Commits this row's own id and leaves T2 waiting.
  first.send(F::CommitPendingCompletion{}, [](F::State& s) { s.pendingCompletions.set({"T2"}); });
  first.runUntilIdle();
  EXPECT_EQ(taskStore->completed, std::vector<std::string>{"T1"});

  // The quit path: what waits is stored before the store closes; the waits never fire later.
  const auto all = completions->commitAll();
  // The store calls are coroutines, so the loop is drained before the handle and the recorder are
  // checked.
  loop.runUntilIdle();
  EXPECT_TRUE(all.isFinished());
  EXPECT_EQ(taskStore->completed, (std::vector<std::string>{"T1", "T2"}));
  // Each row picks up the emptied list at its own next action, so both need one.
  first.send(F::TaskSelected{"T1"}, [](F::State& s) { s.pendingCompletions.set({}); });
  second.send(F::TaskSelected{"T2"}, [](F::State& s) { s.pendingCompletions.set({}); });
  first.advance(5s);
  EXPECT_EQ(taskStore->completed.size(), 2u);
}

TEST_F(TaskFeatureTest, AFailingStoreCallShowsTheWarningAndKeepsTheClick) {
  taskStore->fails = true;
  Platform::Shared warning{SharedKeys::warning};
  // The empty delay covers the direct path and 1 s the delayed one; both must end in the same
  // warning.
  for (const std::optional<Platform::Duration> delay : {std::optional<Platform::Duration>{}, std::optional<Platform::Duration>{1s}}) {
    SCOPED_TRACE(delay ? "delayed" : "at once");
    warning.set(std::nullopt);
    auto store = row(makeTask(), delay);
    store.send(F::DoneButtonTapped{"P1"}, [&](F::State& s) {
      s.task.done = true;
      if (delay) s.pendingCompletions.set({"T1"});
    });
    store.advance(delay.value_or(0ms));
    // The id leaves the pending list even though its store call failed.
    if (delay) observePending(store, {});
    store.runUntilIdle();
    ASSERT_TRUE(warning.value().has_value());
    EXPECT_EQ(warning.value()->title, "Error completing task");
    // The text of the exception, "disk full", is not passed on to the user.
    EXPECT_EQ(warning.value()->description, std::nullopt);
    EXPECT_EQ(warning.value()->type, WarningType::error);
    EXPECT_TRUE(store.state().task.done);  // not rolled back
    store.advance(3s);                     // the banner clears itself
    EXPECT_FALSE(warning.value().has_value());
  }
}

TEST_F(TaskFeatureTest, DropEnteredSetsTheDirectionPastFivePointsAndAlwaysTheTarget) {
  struct Row {
    const char* name;
    // Compared with the reference height 100: 106 is 6 away and counts, 105 is exactly 5 and does
    // not. The x value jumps from 3 to 40 in every case and plays no part.
    double y;
    std::optional<DragDirection> direction;  // none: unchanged
  };
  const Row rows[] = {
      {"six points down", 106, DragDirection::down},
      {"five points down is no move", 105, std::nullopt},
      {"five points up is no move", 95, std::nullopt},
      {"six points up", 94, DragDirection::top},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TaskUtils::resetDragState();
    Platform::Shared(SharedKeys::initialDragPosition).set(Point{3, 100});
    // Another task is being dragged, so this row may become the target.
    Platform::Shared(SharedKeys::draggedTasks).set({"T9"});
    auto store = this->row(makeTask(), std::nullopt);
    store.send(F::DropEntered{Point{40, row.y}}, [&](F::State& s) {
      if (row.direction) {
        s.dragDirection.set(*row.direction);
        // A counted move also shifts the reference, so the next one is measured from here.
        s.initialDragPosition.set(Point{40, row.y});
      }
      s.taskDropTarget.set(TaskDropTarget{TaskDropTarget::Task{"T1"}});
    });
  }
  // Over the row being dragged nothing changes, not even the target.
  Platform::Shared(SharedKeys::draggedTasks).set({"T1"});
  auto store = row(makeTask(), std::nullopt);
  // 200 points below the last reference would be a clear move; sending without an expectation
  // states that nothing changes.
  store.send(F::DropEntered{Point{0, 300}});
}

TEST_F(TaskFeatureTest, OnDragKeepsAnEarlierReferenceAndTarget) {
  auto store = row(makeTask(), std::nullopt);
  store.send(F::OnDrag{Point{10, 20}}, [](F::State& s) {
    s.initialDragPosition.set(Point{10, 20});
    s.draggedTasks.set({"T1"});
    s.taskDropTarget.set(TaskDropTarget{TaskDropTarget::Unknown{}});
    s.dragPosition.set(Point{10, 20});
  });
  Platform::Shared(SharedKeys::taskDropTarget).set(TaskDropTarget{TaskDropTarget::Task{"T7"}});
  // A later drag event moves just the current position. The reference stays at 10, 20 and the
  // target stays T7 instead of falling back to Unknown.
  store.send(F::OnDrag{Point{50, 60}}, [](F::State& s) {
    s.taskDropTarget.set(TaskDropTarget{TaskDropTarget::Task{"T7"}});
    s.dragPosition.set(Point{50, 60});
  });
  // The dragged task ends up selected and the drag keys return to their resting values.
  store.send(F::FinishTaskDrag{}, [](F::State& s) {
    s.selectedTask.set("T1");
    s.draggedTasks.set({});
    s.taskDropTarget.set(std::nullopt);
    s.dragPosition.set(Point{});
    s.initialDragPosition.set(Point{});
    s.dragDirection.set(DragDirection::none);
  });
  // With nothing dragged the selection is cleared.
  store.send(F::FinishTaskDrag{}, [](F::State& s) { s.selectedTask.set(std::nullopt); });
}

TEST_F(TaskFeatureTest, HighlightAddsOnceAndATapSelectsTheRowAlone) {
  Platform::Shared(SharedKeys::highlightedTasks).set({"T0"});
  Platform::Shared(SharedKeys::draggedTasks).set({"T5"});
  Platform::Shared(SharedKeys::selectedEvents).set({"E1"});
  auto store = row(makeTask(), std::nullopt);
  store.send(F::TaskHighlighted{false}, [](F::State& s) { s.highlightedTasks.set({"T0", "T1"}); });
  store.send(F::TaskHighlighted{false});
  // With true the list becomes this row alone, so T0 drops out.
  store.send(F::TaskHighlighted{true}, [](F::State& s) { s.highlightedTasks.set({"T1"}); });
  for (const bool flag : {true, false}) {
    // Seeded again so that each value of the flag has a highlight to clear.
    Platform::Shared(SharedKeys::highlightedTasks).set({"T0"});
    store.send(F::TaskTapped{flag}, [](F::State& s) {
      s.highlightedTasks.set({});
      s.selectedTask.set("T1");
      s.draggedTasks.set({});
    });
    EXPECT_TRUE(Platform::Shared(SharedKeys::selectedEvents).value().empty());
  }
}

}  // namespace
}  // namespace Vorna
