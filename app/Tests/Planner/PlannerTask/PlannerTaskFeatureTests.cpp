/*
 * Drives the planner's task box through scripted gestures and compares state changes, follow-up
 * actions, saved tasks, log entries and warnings with expected values. block() writes a task into
 * the in-memory FakeTaskStore and builds the matching resting state; store() wires the same fake
 * into the feature. A test then sends drag or resize actions, releases them with PerformDrop or
 * PerformLengthUpdate, and receives the outcome as TaskSaved or SaveFailed. block() has to run
 * before the first send, because the effects look the task up in the fake. Its grid has 60 points
 * an hour, so a quarter hour is 15.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabaseClient.hpp"
#include "app/Sources/Planner/PlannerTask/PlannerTaskFeature.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using F = PlannerTaskFeature;
using Platform::Date;
using ZelCore::TaskDo;

// The task store as the feature sees it: fetches and saves by id, each able to fail.
struct FakeTaskStore {
  // Keyed by task id. Updates are written back here, so the next fetch returns the dates saved
  // last.
  std::map<std::string, TaskDo> tasks;
  // Successful updates in the order they came, which lets a test count the writes and not just see
  // the final task.
  std::vector<TaskDo> saves;
  std::vector<std::string> completions;
  bool fetchFails = false;
  bool saveFails = false;
  bool completeFails = false;

  // The lambdas share ownership of the fake, so the test and the feature see the same tasks and
  // flags. A flag set after the client was built still takes effect, because it is read on each
  // call.
  static TaskDatabaseClient client(const std::shared_ptr<FakeTaskStore>& self) {
    auto client = TaskDatabaseClient::testValue();
    // The co_return makes each body a coroutine, so a throw goes to the coroutine's promise and
    // not straight out of the call. Parameters are taken by value to live in the coroutine frame;
    // the captured pointer stays in the lambda, which must outlive a running call.
    client.fetchTask = [self](std::string id) -> Platform::Async<std::optional<TaskDo>> {
      if (self->fetchFails) throw std::runtime_error("store unreadable");
      const auto found = self->tasks.find(id);
      // An unknown id gives an empty optional, not an error, so a vanished task and an unreadable
      // store remain two different outcomes.
      co_return found == self->tasks.end() ? std::nullopt : std::optional<TaskDo>(found->second);
    };
    client.updateTask = [self](TaskDo task) -> Platform::Async<void> {
      // Throwing before either write leaves both the list and the map as they were, so a failed
      // save can be told by an empty saves.
      if (self->saveFails) throw std::runtime_error("disk full");
      self->saves.push_back(task);
      self->tasks[task.id] = task;
      co_return;
    };
    client.completeTask = [self](std::string id) -> Platform::Async<void> {
      if (self->completeFails) throw std::runtime_error("disk full");
      // Reached only when the call succeeds. The stored task's done flag is not touched; the tests
      // watch the flag in the feature's state instead.
      self->completions.push_back(id);
      co_return;
    };
    return client;
  }
};

// Berlin; the task runs from 09:30 to 10:30 on Tuesday 14 November 2023.
struct PlannerTaskFeatureTest : Platform::FeatureTest {
  std::shared_ptr<FakeTaskStore> taskStore = std::make_shared<FakeTaskStore>();
  Platform::LogRecorder logs;

  // The default zone is process-wide, so it is set before a test body can build a date and is put
  // back in the destructor for the tests that follow.
  PlannerTaskFeatureTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
  }
  ~PlannerTaskFeatureTest() override {
    // The loop and the clock come from the base class, so they are still alive while this
    // destructor runs.
    loop.advance(*clock, std::chrono::seconds(3));  // the banner's clearing
    Platform::TimeZone::setProcessDefault(std::nullopt);
  }

  // The result is dereferenced unchecked, so the arguments must form a real date in November 2023.
  // Berlin has no clock change in that month, so adding 3600 seconds always moves the wall clock
  // by one hour.
  static Date berlin(int day, int hour, int minute) {
    Platform::DateComponents at;
    at.year = 2023;
    at.month = 11;
    at.day = day;
    at.hour = hour;
    at.minute = minute;
    return *Platform::Calendar::current().dateFrom(at);
  }

  // Each call overwrites T1 in the fake with a fresh one-hour task, which is how the table tests
  // undo the previous row's save. The stored task and the one in the state start out equal.
  F::State block(int startHour = 9, int startMinute = 30) {
    TaskDo task;
    task.id = "T1";
    task.title = "Draft the agenda";
    task.startDate = berlin(14, startHour, startMinute);
    task.endDate = task.startDate->addingTimeInterval(3600);
    task.startDateIncludesTime = true;
    // Starts out false so that a true value in a saved task must come from the feature.
    task.hadChanges = false;
    taskStore->tasks[task.id] = task;
    F::State state;
    state.id = task.id;
    state.task = task;
    state.color = "#3478F6";
    state.hourHeight = 60;
    state.taskHeight = 60;
    state.frameWidth = 100;
    state.xPosition = 50;
    // The offset is the box's centre: half its height plus the hours times 60, less 5. For 09:30
    // that is 30 + 570 - 5 = 595.
    state.yPosition = EventUtils::gridOffset(*task.startDate, state.taskHeight, state.hourHeight);
    // The time positions say where a drop will land the box. At rest they equal the box's own
    // position, so a drop without a move shifts nothing.
    state.timeXPosition = state.xPosition;
    state.timeYPosition = state.yPosition;
    return state;
  }

  // The lambda captures the fixture, whose taskStore it hands over. Tests call this as this->store
  // because their local variable of the same name hides it, even in its own initialiser.
  Platform::TestStore<F> store(F::State state) {
    return testStore<F>(std::move(state), [this](Platform::DependencyValues& deps) {
      deps.set<TaskDatabaseKey>(FakeTaskStore::client(taskStore));
    });
  }

  // Keeps only error entries of this one category, in recorded order. The recorder lives as long
  // as the fixture, so the errors of several stores in one test add up.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& entry : logs.entries("PlannerTaskFeature")) {
      if (entry.level == Platform::LogLevel::error) out.push_back(entry.message);
    }
    return out;
  }

  // Reads the shared warning afresh on each call and gives nothing when no warning is set.
  static std::optional<std::string> warningTitle() {
    const auto warning = Platform::Shared<std::optional<Warning>>(SharedKeys::warning).value();
    return warning ? std::optional(warning->title) : std::nullopt;
  }
};

// The drawn top edge is the centre plus 21 less half the height: 595 + 21 - 30 = 586.
TEST_F(PlannerTaskFeatureTest, TheRestingBoxFollowsTheGridOffset) {
  const F::State state = block();
  EXPECT_EQ(state.yPosition, 595);
  EXPECT_EQ(state.yPosition + 21 - state.taskHeight / 2, 586) << "the top edge as drawn";
}

// Vertical movement counts in quarters of 15 points and horizontal movement in halves of the box
// width, both cut off toward zero: -20 / 15 gives -1, 150 / 50 gives 3 and -40 / 50 gives 0. The
// landing height adds one point per hour line: for 10:00 it is 30 + (10 + 1 + 600) - 10 = 631.
// Past midnight the hours run on, so 24:30 lands at 1515.
TEST_F(PlannerTaskFeatureTest, AMoveSnapsToQuartersAndDaysAndItsDropSavesTheMovedDatesOnce) {
  struct Row {
    const char* name;
    int startHour, startMinute;
    double dx;
    float dy;
    std::int64_t dateOffset, dayOffset;
    double timeY, timeX;
    Date start;
  };
  const Row rows[] = {
      {"forty points down: two quarters", 9, 30, 0, 40, 2, 0, 631, 50, berlin(14, 10, 0)},
      {"twenty points up truncates to one quarter", 9, 30, 0, -20, -1, 0, 585, 50, berlin(14, 9, 15)},
      {"one and a half box widths: three days", 9, 30, 150, 0, 0, 3, 600, 338, berlin(17, 9, 30)},
      {"less than half a box back: no day", 9, 30, -40, 0, 0, 0, 600, 50, berlin(14, 9, 30)},
      {"past midnight lands on the next day", 23, 30, 0, 60, 4, 0, 1515, 50,
       berlin(15, 0, 30)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The fake is shared by all rows, so without this the count of one save would fail from the
    // second row on.
    taskStore->saves.clear();
    const F::State start = block(row.startHour, row.startMinute);
    auto store = this->store(start);
    // The payload is arbitrary on purpose: the state change does not depend on it.
    store.send(F::OnDrag{"anything"}, [](F::State& s) { s.isDragging = true; });
    store.send(F::UpdatePosition{row.dx, row.dy}, [&](F::State& s) {
      s.yPositionBeforeDrag = static_cast<float>(start.yPosition);
      s.xPositionBeforeDrag = 50.0F;
      // The box itself follows the pointer point by point; only the time positions snap.
      s.yPosition = start.yPosition + row.dy;
      s.xPosition = 50 + row.dx;
      s.timeYPosition = row.timeY;
      s.timeXPosition = row.timeX;
      s.dateOffset = row.dateOffset;
      s.dayOffset = row.dayOffset;
    });
    store.send(F::PerformDrop{}, [&](F::State& s) {
      s.isDragging = false;
      s.yPositionBeforeDrag.reset();
      s.xPositionBeforeDrag.reset();
      // The box jumps to the snapped position at once, before the save has answered.
      s.yPosition = row.timeY;
      s.xPosition = row.timeX;
    });
    // TaskSaved carries the stored task back into the state. The list is read when the action
    // arrives, by which time the save has been recorded.
    store.receive<F::TaskSaved>([this](F::State& s) { s.task = taskStore->saves.back(); });
    store.finish();
    ASSERT_EQ(taskStore->saves.size(), 1U);
    EXPECT_EQ(taskStore->saves[0].startDate, row.start);
    EXPECT_EQ(taskStore->saves[0].endDate, row.start.addingTimeInterval(3600));
    EXPECT_TRUE(taskStore->saves[0].hadChanges);
  }
}

// The first move saves 10:00, and two more quarters must then give 10:30. A feature that kept
// working from the original 09:30 would save 10:00 twice.
TEST_F(PlannerTaskFeatureTest, ASecondMoveStartsFromTheDatesTheFirstSaved) {
  auto store = this->store(block());
  for (int move = 0; move < 2; ++move) {
    store.send(F::UpdatePosition{0, 40}, [move](F::State& s) {
      s.yPositionBeforeDrag = static_cast<float>(s.yPosition);
      // The second move starts from the landed box, so it goes from 631 to 671 before the drop
      // snaps it to 661.
      s.yPosition += 40;
      s.xPositionBeforeDrag = 50.0F;
      s.timeYPosition = move == 0 ? 631 : 661;  // lands at 10:00, then at 10:30
      // The offset counts from the start of the current gesture, so it is 2 again and not 4.
      s.dateOffset = 2;
      s.dayOffset = 0;
    });
    store.send(F::PerformDrop{}, [](F::State& s) {
      s.yPositionBeforeDrag.reset();
      s.xPositionBeforeDrag.reset();
      s.yPosition = s.timeYPosition;
    });
    store.receive<F::TaskSaved>([this](F::State& s) { s.task = taskStore->saves.back(); });
  }
  ASSERT_EQ(taskStore->saves.size(), 2U);
  EXPECT_EQ(taskStore->saves[1].startDate, berlin(14, 10, 30));
  EXPECT_EQ(taskStore->saves[1].endDate, berlin(14, 11, 30));
}

// Without a baseline from UpdatePosition there is no move to save. The drop still lands the box on
// its time position and clears a leftover resize baseline.
TEST_F(PlannerTaskFeatureTest, ADropWithoutAMoveLandsTheBoxAndWritesNothing) {
  F::State start = block();
  start.isDragging = true;
  start.timeYPosition = 700;
  start.xPositionBeforeResize = 3;
  auto store = this->store(start);
  store.send(F::PerformDrop{}, [](F::State& s) {
    s.isDragging = false;
    s.yPosition = 700;
    s.xPositionBeforeResize.reset();
  });
  store.finish();
  EXPECT_TRUE(taskStore->saves.empty());
}

// Fourteen points are less than a quarter and add nothing. Fifty points are three whole quarters,
// so the height becomes 60 + 45 = 105 and the end moves from 10:30 to 11:15.
TEST_F(PlannerTaskFeatureTest, TheBottomEdgeGrowsTheBoxAtOnceAndSavesTheEndWhenReleased) {
  auto store = this->store(block());
  store.send(F::OnBottomDrag{14}, [](F::State& s) {
    s.yPositionBeforeResize = 595;
    s.verticalSizeBeforeResize = 60;
    s.resizeEdge = F::ResizeEdge::bottom;
  });
  // Zero quarters put the centre where it already is, so the action arrives without a state
  // change.
  store.receive(F::UpdateYPositionValue{595});
  store.send(F::OnBottomDrag{50}, [](F::State& s) {
    s.hoursToAdd = 0.75F;
    s.taskHeight = 105;
  });
  // The top edge stays put, so the centre moves down by half the growth: 595 + 22.5 = 617.5.
  store.receive(F::UpdateYPositionValue{617.5}, [](F::State& s) { s.yPosition = 617.5; });
  EXPECT_TRUE(taskStore->saves.empty()) << "nothing is saved while the edge moves";
  store.send(F::PerformLengthUpdate{}, [](F::State& s) {
    s.yPositionBeforeResize.reset();
    s.verticalSizeBeforeResize.reset();
    s.resizeEdge.reset();
    s.timeYPosition = 617.5;
  });
  store.receive<F::TaskSaved>([this](F::State& s) { s.task = taskStore->saves.back(); });
  store.finish();
  ASSERT_EQ(taskStore->saves.size(), 1U);
  EXPECT_EQ(taskStore->saves[0].startDate, berlin(14, 9, 30));
  EXPECT_EQ(taskStore->saves[0].endDate, berlin(14, 11, 15));
  EXPECT_TRUE(taskStore->saves[0].hadChanges);
}

// Drag values are totals since the press, not steps, so 50 followed by 14 ends at the original
// height. The placement at 617.5 from the first change must not arrive, or the box would sit too
// low for its height.
TEST_F(PlannerTaskFeatureTest, OnlyTheLatestBottomEdgeChangePlacesTheBox) {
  auto store = this->store(block());
  store.send(F::OnBottomDrag{50}, [](F::State& s) {
    s.yPositionBeforeResize = 595;
    s.verticalSizeBeforeResize = 60;
    s.resizeEdge = F::ResizeEdge::bottom;
    s.hoursToAdd = 0.75F;
    s.taskHeight = 105;
  });
  // A second change before the first placement arrived: the first one never lands.
  store.send(F::OnBottomDrag{14}, [](F::State& s) {
    s.hoursToAdd = 0;
    s.taskHeight = 60;
  });
  store.receive(F::UpdateYPositionValue{595});
}

// Unlike the bottom edge, the top edge places the box within the same action, with no follow-up to
// receive. Three quarters up give a start of 08:45 and a centre of 52.5 + 525 - 5 = 572.5.
TEST_F(PlannerTaskFeatureTest, TheTopEdgeIsDrawnFromItsFirstStartAndSavedOnceAtItsEnd) {
  auto store = this->store(block());
  const auto raised = [](F::State& s) {
    s.hoursToAdd = 0.75F;
    s.taskHeight = 105;
    s.yPosition = 572.5;
  };
  store.send(F::OnTopDrag{-50}, [&](F::State& s) {
    s.yPositionBeforeResize = 595;
    s.verticalSizeBeforeResize = 60;
    s.resizeEdge = F::ResizeEdge::top;
    s.startBeforeResize = berlin(14, 9, 30);
    raised(s);
  });
  // Later changes of the same gesture stand on the same baselines, even if the task moved meanwhile.
  taskStore->tasks["T1"].startDate = berlin(14, 7, 0);
  // One whole quarter up from the remembered 09:30 is 09:15, hence the 9.25 hours. Reading the
  // start again would place the box from 07:00.
  store.send(F::OnTopDrag{-20}, [](F::State& s) {
    s.hoursToAdd = 0.25F;
    s.taskHeight = 75;
    s.yPosition = 37.5 + 9.25 * 60 - 5;
  });
  store.send(F::OnTopDrag{-50}, raised);
  EXPECT_TRUE(taskStore->saves.empty());
  store.send(F::PerformLengthUpdate{}, [](F::State& s) {
    s.yPositionBeforeResize.reset();
    s.verticalSizeBeforeResize.reset();
    s.resizeEdge.reset();
    s.startBeforeResize.reset();
    s.timeYPosition = 572.5;
  });
  store.receive<F::TaskSaved>([this](F::State& s) { s.task = taskStore->saves.back(); });
  store.finish();
  ASSERT_EQ(taskStore->saves.size(), 1U);
  // This is 09:30 less 45 minutes. Counting from the stored 07:00 would have given 06:15.
  EXPECT_EQ(taskStore->saves[0].startDate, berlin(14, 8, 45));
  EXPECT_EQ(taskStore->saves[0].endDate, berlin(14, 10, 30)) << "the end stays where it was";
  EXPECT_TRUE(taskStore->saves[0].hadChanges);
}

// A one-hour task can lose at most three quarters, whichever edge is pulled, so longer drags stop
// at -0.75 hours and a height of 15. The other end of the task stays where it was.
TEST_F(PlannerTaskFeatureTest, NoResizeLeavesTheTaskShorterThanAQuarterHour) {
  struct Row {
    const char* name;
    F::Action drag;
    float hoursToAdd;
    double height, y;
    Date start, end;
  };
  const Row rows[] = {
      {"top edge down by fifty: exactly a quarter hour", F::OnTopDrag{50}, -0.75F, 15, 7.5 + 10.25 * 60 - 5,
       berlin(14, 10, 15), berlin(14, 10, 30)},
      {"top edge down past the end", F::OnTopDrag{200}, -0.75F, 15, 7.5 + 10.25 * 60 - 5, berlin(14, 10, 15),
       berlin(14, 10, 30)},
      {"bottom edge up past the start", F::OnBottomDrag{-200}, -0.75F, 15, 595, berlin(14, 9, 30),
       berlin(14, 9, 45)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    taskStore->saves.clear();
    auto store = this->store(block());
    const bool top = std::holds_alternative<F::OnTopDrag>(row.drag);
    store.send(row.drag, [&](F::State& s) {
      s.yPositionBeforeResize = 595;
      s.verticalSizeBeforeResize = 60;
      s.resizeEdge = top ? F::ResizeEdge::top : F::ResizeEdge::bottom;
      // Only the top edge moves the start, so only its gesture remembers one.
      if (top) s.startBeforeResize = berlin(14, 9, 30);
      s.hoursToAdd = row.hoursToAdd;
      s.taskHeight = row.height;
      if (top) s.yPosition = row.y;
    });
    // Half of 15 plus 570 less 5 puts the centre at 572.5, with the top edge unmoved.
    if (!top) store.receive<F::UpdateYPositionValue>([&](F::State& s) { s.yPosition = 7.5 + 9.5 * 60 - 5; });
    store.send(F::PerformLengthUpdate{}, [&](F::State& s) {
      s.yPositionBeforeResize.reset();
      s.verticalSizeBeforeResize.reset();
      s.resizeEdge.reset();
      s.startBeforeResize.reset();
      s.timeYPosition = s.yPosition;
    });
    store.receive<F::TaskSaved>([this](F::State& s) { s.task = taskStore->saves.back(); });
    store.finish();
    ASSERT_EQ(taskStore->saves.size(), 1U);
    EXPECT_EQ(taskStore->saves[0].startDate, row.start);
    EXPECT_EQ(taskStore->saves[0].endDate, row.end);
  }
}

// NaN, infinity, a zero or negative grid and a zero width give no quarter or day count to work
// with, and 1e30 or 3e38 points give counts beyond 64 bits. The move by 3e9 points is 200 million
// quarters, a count that fits, but its 3e9 minutes exceed a 32-bit integer.
TEST_F(PlannerTaskFeatureTest, AChangeWithoutAUsableStepCountIsIgnored) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float infinity = std::numeric_limits<float>::infinity();
  struct Row {
    const char* name;
    F::Action change;
    double hourHeight;
    double frameWidth = 100;
  };
  const Row rows[] = {
      {"a move by NaN points", F::UpdatePosition{0, nan}, 60},
      {"a move by an infinite width", F::UpdatePosition{infinity, 10}, 60},
      {"a move too far for a day count", F::UpdatePosition{1e30, 10}, 60},
      {"a bottom edge by NaN", F::OnBottomDrag{nan}, 60},
      {"a top edge by infinity", F::OnTopDrag{-infinity}, 60},
      {"a top edge too far for a count", F::OnTopDrag{3e38F}, 60},
      {"a move past what the calendar's minutes hold", F::UpdatePosition{0, 3e9F}, 60},
      {"a bottom edge on a grid without height", F::OnBottomDrag{10}, 0},
      {"a top edge on a grid of negative height", F::OnTopDrag{-30}, -60},
      {"a move of a box without width", F::UpdatePosition{10, 10}, 60, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    F::State start = block();
    start.hourHeight = row.hourHeight;
    start.frameWidth = row.frameWidth;
    auto store = this->store(start);
    // No change is expected here, not even a baseline, which is why the two releases after it find
    // nothing to save.
    store.send(row.change);
    store.send(F::PerformLengthUpdate{});
    store.send(F::PerformDrop{});
  }
  // The list is not cleared between rows, so this one check covers them all.
  EXPECT_TRUE(taskStore->saves.empty());
}

// SaveFailed carries the box from before the gesture as x, y and height, since the release has
// already dropped the baselines from the state.
TEST_F(PlannerTaskFeatureTest, AFailedSavePutsTheBoxBackAndSaysSo) {
  taskStore->saveFails = true;
  {
    SCOPED_TRACE("a move");
    auto store = this->store(block());
    store.send(F::UpdatePosition{0, 40}, [](F::State& s) {
      s.yPositionBeforeDrag = 595.0F;
      s.xPositionBeforeDrag = 50.0F;
      s.yPosition = 635;
      s.timeYPosition = 631;
      s.dateOffset = 2;
      s.dayOffset = 0;
    });
    store.send(F::PerformDrop{}, [](F::State& s) {
      s.yPositionBeforeDrag.reset();
      s.xPositionBeforeDrag.reset();
      s.yPosition = 631;
    });
    store.receive(F::SaveFailed{F::Box{50, 595, 60}}, [](F::State& s) {
      s.yPosition = 595;
      s.timeYPosition = 595;
    });
    EXPECT_EQ(warningTitle(), "Error updating task");
  }
  {
    SCOPED_TRACE("a bottom edge");
    auto store = this->store(block());
    store.send(F::OnBottomDrag{50}, [](F::State& s) {
      s.yPositionBeforeResize = 595;
      s.verticalSizeBeforeResize = 60;
      s.resizeEdge = F::ResizeEdge::bottom;
      s.hoursToAdd = 0.75F;
      s.taskHeight = 105;
    });
    store.receive(F::UpdateYPositionValue{617.5}, [](F::State& s) { s.yPosition = 617.5; });
    store.send(F::PerformLengthUpdate{}, [](F::State& s) {
      s.yPositionBeforeResize.reset();
      s.verticalSizeBeforeResize.reset();
      s.resizeEdge.reset();
      s.timeYPosition = 617.5;
    });
    // A failed resize also has to undo the height and the added hours, which a move never changed.
    store.receive(F::SaveFailed{F::Box{50, 595, 60}}, [](F::State& s) {
      s.yPosition = 595;
      s.timeYPosition = 595;
      s.taskHeight = 60;
      s.hoursToAdd = 0;
    });
  }
  // Both failures share one recorder, so the messages appear in the order of the two blocks. The
  // length message shows its detail as <private>, not as the thrown text.
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error updating planner task dates",
                                                "Error editing planner task length: <private>"}));
  EXPECT_TRUE(taskStore->saves.empty());
}

// The tap alone changes nothing; done flips when ToggleDoneValue arrives after the store call. If
// that call throws, no action follows and the error is only logged.
TEST_F(PlannerTaskFeatureTest, CompletionFlipsTheBoxOnlyAfterTheStoreTookIt) {
  {
    auto store = this->store(block());
    store.send(F::DoneButtonTapped{});
    store.receive(F::ToggleDoneValue{}, [](F::State& s) { s.task.done = true; });
  }
  taskStore->completeFails = true;
  {
    auto store = this->store(block());
    store.send(F::DoneButtonTapped{});
  }
  EXPECT_EQ(taskStore->completions, std::vector<std::string>{"T1"});
  EXPECT_EQ(errors(), std::vector<std::string>{"Error completing planner task: <private>"});
}

// The task is removed after block() stored it, so the fetch finds nothing. The height still
// changes, as that needs no fetch, but no placement arrives and the centre stays at 595.
TEST_F(PlannerTaskFeatureTest, ATaskTheStoreNoLongerHoldsEndsEveryEffectQuietly) {
  auto store = this->store(block());
  taskStore->tasks.clear();
  store.send(F::OnBottomDrag{50}, [](F::State& s) {
    s.yPositionBeforeResize = 595;
    s.verticalSizeBeforeResize = 60;
    s.resizeEdge = F::ResizeEdge::bottom;
    s.hoursToAdd = 0.75F;
    s.taskHeight = 105;
  });
  store.send(F::PerformLengthUpdate{}, [](F::State& s) {
    s.yPositionBeforeResize.reset();
    s.verticalSizeBeforeResize.reset();
    s.resizeEdge.reset();
    s.timeYPosition = 595;
  });
  store.finish();
  EXPECT_TRUE(taskStore->saves.empty());
  EXPECT_TRUE(errors().empty());
  EXPECT_FALSE(warningTitle());
}

// A tap clears the selected events and selects the task. Repeating it changes nothing, so it does
// not toggle.
TEST_F(PlannerTaskFeatureTest, ATapSelectsTheTaskAlone) {
  Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
  selectedEvents.set({"E1", "E2"});
  auto store = this->store(block());
  store.send(F::TaskTapped{}, [](F::State& s) {
    s.selectedEvents.set({});
    s.selectedTask.set("T1");
  });
  store.send(F::TaskTapped{});
  store.send(F::UpdateDayTasks{});
  store.send(F::Binding::set<&F::State::color>("#FF0000"), [](F::State& s) { s.color = "#FF0000"; });
}

// Since NaN differs from itself, a state holding one is unequal even to the same object.
TEST_F(PlannerTaskFeatureTest, EqualityCoversTheCarriedFieldsAndNaNIsUnequal) {
  const F::State base = block();
  F::State other = base;
  other.link = "https://example.com";
  EXPECT_NE(other, base);
  other = base;
  other.eventHours = 1;
  EXPECT_NE(other, base);
  other = base;
  other.yPosition = std::nan("");
  EXPECT_NE(other, other);
}

}  // namespace
}  // namespace Vorna
