/*
 * Runs the Today page's reducer and the task reminder rebuild against a test database, a test
 * clock and recording fakes. Tests of state use today(), where a closure states each expected
 * change and follow-up actions are received in order; tests of stored results use live() and look
 * at the database afterwards. Selections, pane width and tasks sit in shared keys, so a test often
 * writes a key first and then sends the action that makes the reducer follow it. Effects run on
 * the loop, so settle() has to come before their results are read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskListRules.hpp"
#include "app/Sources/Today/TaskNotificationRebuild.hpp"
#include "app/Sources/Today/TodayFeature.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestSupport.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Undo/UndoManager.hpp"

namespace {

using namespace std::chrono_literals;
using Vorna::SharedKeys::allTasks;
using Vorna::Testing::berlinTime;
using ZelCore::TaskDo;
using F = Vorna::TodayFeature;
using State = F::State;

// Records what the page asks of the calendars; access can be refused or fail.
struct FakeCalendarControl final : Vorna::AppleCalendarControl {
  std::shared_ptr<Vorna::Testing::CallLog> log;
  // Read at each request, so a test can switch from refusal to failure after the fake has been
  // installed.
  bool fails = false;
  explicit FakeCalendarControl(std::shared_ptr<Vorna::Testing::CallLog> calls)
      : AppleCalendarControl(false), log(std::move(calls)) {}
  // Logs before it throws, so a failed request still leaves its entry. Neither outcome grants
  // access: the answer is false or an exception.
  Platform::Async<bool> requestAccess() const override {
    log->add("calendar access");
    if (fails) throw std::runtime_error("no calendar service");
    co_return false;
  }
  // Logs the number of dates and not the dates themselves, which is enough to tell a refresh of
  // one day from a longer range.
  void refreshDisplayedEvents(std::vector<Platform::Date> dates, Platform::TaskPriority, double interval) const override {
    log->add(fmt::format("refresh {} dates every {}s", dates.size(), interval));
  }
};

// Writes to the same log as the calendar fake, so one list shows the order of calls across both.
// The log is assigned after construction and has to be set before the first event or screen is
// tracked.
struct ScreenTracker final : Vorna::AppTracker {
  std::shared_ptr<Vorna::Testing::CallLog> log;
  void trackEvent(Event event, const Properties&) const override { log->add("track " + std::string(rawValue(event))); }
  void trackScreen(View view) const override { log->add("screen " + std::string(rawValue(view))); }
};

struct TodayFeatureTest : Vorna::Testing::TaskEditorTest {
  using F = Vorna::TodayFeature;
  using State = F::State;
  // The log comes from the base fixture, which is constructed before this member, so it can be
  // passed on here.
  std::shared_ptr<FakeCalendarControl> calendars = std::make_shared<FakeCalendarControl>(log);
  std::shared_ptr<Vorna::TaskNotificationRebuild> rebuild = std::make_shared<Vorna::TaskNotificationRebuild>();
  Vorna::TaskDatabase tasks;

  // live() passes no dependencies of its own, so the fakes have to be in the process defaults
  // before a test makes such a store.
  TodayFeatureTest() {
    auto values = Platform::DependencyValues::processDefault();
    installToday(values);
    Platform::DependencyValues::setProcessDefault(values);
  }
  // The base fixture's values go in first and the page's own are set on top, so these win where
  // both use the same key.
  void installToday(Platform::DependencyValues& values) const {
    install(values);
    auto screens = std::make_shared<ScreenTracker>();
    screens->log = log;
    values.set<Vorna::AppTrackerKey>(screens);
    values.set<Vorna::AppleCalendarControlKey>(calendars);
    values.set<Vorna::TaskNotificationRebuildKey>(rebuild);
    values.set<Platform::UUIDKey>(Platform::UUIDGenerator::incrementing());
  }
  Platform::TestStore<F> today() {
    return testStore<F>(State{}, [this](Platform::DependencyValues& deps) { installToday(deps); });
  }
  Platform::Store<F> live() { return Platform::makeStore<F>(State{}); }
  void settle() { loop.runUntilIdle(); }
};

TEST_F(TodayFeatureTest, ANewStateTakesTheKeysDefaultsAndComparesEveryField) {
  State a;
  EXPECT_EQ(a.selectedTodayDisplayOption.value(), "today");
  EXPECT_EQ(a.taskListsWidthRatio.value(), 0.4);
  EXPECT_TRUE(a.showCalendarConnections.value() && a.showNewFeaturesSetting.value() && a.showTutorial.value());
  EXPECT_EQ(a.newFeaturesVersion.value(), "1.0.0");
  EXPECT_TRUE(a.hasCalendarAccess);
  State b;
  EXPECT_EQ(a, b);
  // The number equals the current ratio, yet the states must differ: an empty drag start is not
  // the same as one of 0.4.
  b.previousTaskListsWidthRatio = 0.4;
  EXPECT_NE(a, b);
  // Starts again from a fresh state, so that only the editor can cause the next difference.
  b = State{};
  b.taskEditorState.emplace(makeTask());
  EXPECT_NE(a, b);
  // A state made after this write takes the stored 0.55 instead of the default 0.4.
  Platform::Shared(Vorna::SharedKeys::taskListsWidth).set(0.55);
  EXPECT_EQ(State{}.taskListsWidthRatio.value(), 0.55);
}

TEST_F(TodayFeatureTest, TheSplitRulesFollowTheirNumbers) {
  struct Row {
    const char* name;
    double ratio, width, normalized;
  };
  // Shares from 0.2 to 0.8 stay, both bounds included; below them the result is 0 and above them
  // 1. A value over 1 counts as points and is divided by the width first: 350 / 1000 = 0.35, while
  // 150 / 1000 = 0.15 hides the pane. A width of zero or less cannot divide anything and gives
  // 0.5.
  for (const Row& row : std::vector<Row>{{"0.4 stays", 0.4, 1000, 0.4},
                                         {"0.19 hides the pane", 0.19, 1000, 0},
                                         {"0.2 stays", 0.2, 1000, 0.2},
                                         {"0.8 stays", 0.8, 1000, 0.8},
                                         {"0.81 hides the planner", 0.81, 1000, 1},
                                         {"350 points", 350, 1000, 0.35},
                                         {"150 points hide the pane", 150, 1000, 0},
                                         {"1.5 points", 1.5, 1000, 0},
                                         {"no width", 0.3, 0, 0.5},
                                         {"a negative width", 0.3, -5, 0.5}}) {
    SCOPED_TRACE(row.name);
    EXPECT_DOUBLE_EQ(F::normalizedWidthRatio(row.ratio, row.width), row.normalized);
  }
  struct Drag {
    const char* name;
    double base, translation, width, result;
  };
  // A visible pane adds translation / width to its base and then follows the bounds above: 0.4 -
  // 0.201 = 0.199 gives 0. A hidden pane stays hidden until the drag reaches 100 points, opens at
  // 0.2 and grows from there: 150 points give 0.2 + 50 / 1000 = 0.25. The hidden planner mirrors
  // this from 0.8 downwards. Without a width only the base is normalised, so 0.85 becomes 1.
  for (const Drag& row : std::vector<Drag>{{"right by 100", 0.4, 100, 1000, 0.5},
                                           {"left past the bound", 0.4, -201, 1000, 0},
                                           {"to 0.8", 0.4, 400, 1000, 0.8},
                                           {"past 0.8", 0.4, 401, 1000, 1},
                                           {"hidden pane: 50", 0, 50, 1000, 0},
                                           {"hidden pane: 99", 0, 99, 1000, 0},
                                           {"hidden pane: 100 snaps open", 0, 100, 1000, 0.2},
                                           {"hidden pane: 150", 0, 150, 1000, 0.25},
                                           {"hidden pane: pushed further left", 0, -50, 1000, 0},
                                           {"hidden planner: -50", 1, -50, 1000, 1},
                                           {"hidden planner: -100", 1, -100, 1000, 0.8},
                                           {"hidden planner: -150", 1, -150, 1000, 0.75},
                                           {"hidden planner: +50", 1, 50, 1000, 1},
                                           {"no width ignores the drag", 0.85, -300, 0, 1}}) {
    SCOPED_TRACE(row.name);
    // The divisions and sums can round, so the comparison allows a tiny difference.
    EXPECT_NEAR(F::resizedWidthRatio(row.base, row.translation, row.width), row.result, 1e-12);
  }
}

TEST_F(TodayFeatureTest, ADragStartsEveryStepFromItsStartAndRestoringShowsHiddenPanes) {
  auto store = today();
  store.send(F::NormalizeTaskListsWidth{1000});  // 0.4 at 1000: nothing to write
  // The first step of a drag records the share it started from, here 0.4, and adds 100 / 1000.
  store.send(F::TasksListsResized{100, 1000}, [](State& s) {
    s.previousTaskListsWidthRatio = 0.4;
    s.taskListsWidthRatio.set(0.5);
  });
  // The translation counts from the start of the drag: 0.4 + 0.15 = 0.55. Adding it to the current
  // 0.5 would give 0.65 and make the pane run ahead of the pointer.
  store.send(F::TasksListsResized{150, 1000}, [](State& s) { s.taskListsWidthRatio.set(0.55); });
  // The window narrows mid-drag: the drag-start share is normalised with the new width.
  store.send(F::NormalizeTaskListsWidth{0}, [](State& s) {
    // A width of 0 normalises any share to 0.5, so both the current 0.55 and the recorded 0.4 end
    // there.
    s.taskListsWidthRatio.set(0.5);
    s.previousTaskListsWidthRatio = 0.5;
  });
  // Clearing the recorded start lets the next drag begin from the share then in force.
  store.send(F::TasksListsResizeEnded{}, [](State& s) { s.previousTaskListsWidthRatio.reset(); });
  struct Row {
    double ratio, restored;
  };
  // A hidden pane comes back at the nearest bound, 0.2 or 0.8; a split that shows both sides is
  // left as it is.
  for (const Row& row : std::vector<Row>{{0, 0.2}, {1, 0.8}, {0.4, 0.4}}) {
    Platform::Shared(Vorna::SharedKeys::taskListsWidth).set(row.ratio);
    store.send(F::RestoreHiddenPane{1000}, [&](State& s) { s.taskListsWidthRatio.set(row.restored); });
  }
}

TEST_F(TodayFeatureTest, TheEditorsOpenOnSelectionAndCloseWhenItEnds) {
  const TaskDo first = makeTask("T1");
  const TaskDo second = makeTask("T2");
  seed(first);
  seed(second);
  ZelCore::Event event;
  event.id = "E1";
  Platform::Shared(Vorna::SharedKeys::allEvents).upsert(event);
  Platform::Shared selected(Vorna::SharedKeys::selectedTask);
  Platform::Shared events(Vorna::SharedKeys::selectedEvents);
  auto store = today();
  // The selection is written elsewhere (a row, the tray) before each action; every expectation
  // restates it, as the reducer only follows it.
  const auto selecting = [&](std::optional<std::string> id) {
    // The key is written when selecting() is called, not when the returned closure runs. Passed
    // straight to send(), it is evaluated as an argument and so still comes before the action.
    selected.set(id);
    return [id](State& s) { s.selectedTask.set(id); };
  };
  // Called ahead of send() because calling it inside the expectation would write the key only
  // after the reducer had run.
  auto t1 = selecting("T1");
  store.send(F::OnSelectedTasksChange{}, [&](State& s) {
    t1(s);
    s.taskEditorState.emplace(first);
    s.showTaskEditorSheet = true;
  });
  store.send(F::OnSelectedTasksChange{}, selecting("T2"));  // an open editor stays on its task
  // An id that matches no task does not close the open editor either; only an empty selection
  // does, as the next step shows.
  store.send(F::OnSelectedTasksChange{}, selecting("missing"));
  auto none = selecting(std::nullopt);
  store.send(F::OnSelectedTasksChange{}, [&](State& s) {
    none(s);
    s.taskEditorState.reset();
    s.showTaskEditorSheet = false;
  });

  events.set({"E1"});
  store.send(F::OnSelectedEventsChange{}, [&](State& s) {
    s.selectedEvents.set({"E1"});
    s.eventEditorState.emplace(event.id);
    s.showEventEditorSheet = true;
  });
  // The event editor is for exactly one event, so a second selected id closes it.
  events.set({"E1", "E2"});
  store.send(F::OnSelectedEventsChange{}, [](State& s) {
    s.selectedEvents.set({"E1", "E2"});
    s.eventEditorState.reset();
    s.showEventEditorSheet = false;
  });
  // Opens a sheet so that the end of the edit below has something to hide.
  store.send(F::TitleButtonTapped{}, [](State& s) { s.showDisplayOptionsSheet = true; });
  // Ending an edit with no editor open still clears the selections and hides every sheet.
  selected.set("T1");
  Platform::Shared(Vorna::SharedKeys::highlightedTasks).set({"T1"});
  // The selected task is not restated: the last expectation left it empty, and this action empties
  // it again.
  store.send(F::FinishTaskEdit{}, [](State& s) {
    s.selectedEvents.set({});
    s.showDisplayOptionsSheet = false;
  });
  store.send(F::UpdateBirthdays{});
}

TEST_F(TodayFeatureTest, AddTaskSelectsTheNewInboxTaskAtOnceAndStoresIt) {
  auto store = live();
  store.send(F::AddTaskButtonTapped{});
  // Read before settle(), so this selection and the editor below come from the reducer itself and
  // not from the effect that stores the task.
  const std::optional<std::string> id = Platform::Shared(Vorna::SharedKeys::selectedTask).value();
  ASSERT_TRUE(id);
  ASSERT_TRUE(store.state().taskEditorState);
  EXPECT_EQ(store.state().taskEditorState->task.projectID, "inbox");
  EXPECT_EQ(store.state().taskEditorState->task.startDate, now);
  EXPECT_FALSE(Platform::Shared(allTasks).value().contains(*id));  // only once the effect stored it
  settle();
  const auto saved = stored(*id);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->sectionID, "inbox");
  EXPECT_FALSE(saved->startDateIncludesTime);
  EXPECT_TRUE(Platform::Shared(allTasks).value().contains(*id));
}

TEST_F(TodayFeatureTest, DeleteRemovesEachHighlightedTaskAsItsOwnStepThenClearsTheSelection) {
  seed(makeTask("T1"));
  seed(makeTask("T2"));
  auto undo = std::make_shared<Platform::UndoManager>();
  // Set only after the two tasks are seeded, so the undo stack holds nothing but the deletions.
  loop.runToCompletion(db->setUndoManager({undo}));
  auto store = live();
  store.send(F::DeleteKeyPressed{});  // nothing highlighted: nothing starts
  settle();
  Platform::Shared(Vorna::SharedKeys::highlightedTasks).set({"T1", "T2"});
  store.send(F::DeleteKeyPressed{});
  settle();
  // Deleting moves a task to the "deleted" project and keeps its record, which is why stored()
  // still finds it.
  EXPECT_EQ(stored("T1")->projectID, "deleted");
  EXPECT_EQ(stored("T2")->projectID, "deleted");
  EXPECT_TRUE(Platform::Shared(Vorna::SharedKeys::highlightedTasks).value().empty());
  // Two steps, each named for one task.
  EXPECT_EQ(undo->undoActionName(), "Delete Task");
  // The first undo leaves one more step of the same name and the second empties the stack. A
  // single step for both tasks would already fail at the second undo.
  ASSERT_TRUE(loop.runToCompletion(undo->undo()));
  EXPECT_EQ(undo->undoActionName(), "Delete Task");
  ASSERT_TRUE(loop.runToCompletion(undo->undo()));
  EXPECT_FALSE(undo->canUndo());
}

// A task left as it was made is removed when its edit ends; anything a user put in keeps it.
TEST_F(TodayFeatureTest, OnlyABlankTaskIsRemovedWhenItsEditEnds) {
  struct Row {
    const char* name;
    std::function<void(TaskDo&)> fill;
    bool kept;
  };
  // One row's closure captures this attachment by reference, so it has to outlive the table.
  ZelCore::Attachment link;
  link.id = "A1";
  link.url = "https://example.org";
  // The row with a single space is kept, so a title counts as input even when it is only
  // whitespace.
  const std::vector<Row> rows = {
      {"blank", [](TaskDo&) {}, false},
      {"a title of one space", [](TaskDo& t) { t.title = " "; }, true},
      {"a deadline", [](TaskDo& t) { t.deadline = berlinTime(2025, 4, 1); }, true},
      {"only a tag", [](TaskDo& t) { t.tags = {"tag"}; }, true},
      {"only an attachment", [&](TaskDo& t) { t.attachments = {link}; }, true},
      {"only a repeat rule", [](TaskDo& t) { t.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1); }, true},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Built by the rules for new tasks, so the blank row is a task exactly as they make it. The
    // ids N1, N2 and so on keep the rows apart, as they share one database.
    TaskDo task = Vorna::TaskListRules::makeNewTask("N" + std::to_string(++n), "inbox", "inbox", 0, now);
    row.fill(task);
    seed(task);
    Platform::Shared(Vorna::SharedKeys::selectedTask).set(task.id);
    auto store = live();
    // Opens the editor on the selected task; the end of the edit needs an open editor to have a
    // task to judge.
    store.send(F::OnSelectedTasksChange{});
    store.send(F::FinishTaskEdit{});
    settle();
    // Removal has to reach both the database and the shared task list, or the page would go on
    // showing a task that is no longer stored.
    EXPECT_EQ(stored(task.id).has_value(), row.kept);
    EXPECT_EQ(Platform::Shared(allTasks).value().contains(task.id), row.kept);
  }
}

TEST_F(TodayFeatureTest, StartUpTracksAsksAndRefreshesInOrder) {
  auto store = today();
  Platform::Shared(Vorna::SharedKeys::selectedProject).set("P");
  Platform::Shared(Vorna::SharedKeys::selectedArea).set("A");
  // Appearing drops the project and area selections. The project is checked through the state, the
  // area through its shared key on the next line.
  store.send(F::OnAppear{}, [](State& s) { s.selectedProject.set(std::nullopt); });
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::selectedArea).value(), std::nullopt);
  store.receive(F::SetupNotifications{});
  // Access refused is still an answer: today's events are refreshed.
  store.receive(F::UpdateEvents{});
  store.finish();
  settle();
  // take() also empties the log, so the second run below is compared with its own entries only.
  EXPECT_THAT(log->take(), testing::ElementsAre("screen Today", "calendar access", "refresh 1 dates every 20s"));

  calendars->fails = true;
  auto again = today();
  // No change is expected this time, as the first run already cleared the project.
  again.send(F::OnAppear{});
  again.receive(F::SetupNotifications{});
  // No UpdateEvents is received before this: a request that throws gives no answer, so the refresh
  // is skipped, unlike after a refusal.
  again.finish();
  settle();
  EXPECT_THAT(log->take(), testing::ElementsAre("screen Today", "calendar access"));
}

// The reminder rebuild, against the recording notification centre.
struct TaskNotificationRebuildTest : TodayFeatureTest {
  // The task id is passed as JSON so that a test can also store a value that is not a string.
  Platform::NotificationRequest pendingFor(std::string id, Platform::Json taskID) {
    Platform::NotificationRequest request;
    request.identifier = std::move(id);
    request.content.userInfo = Platform::Json::object({{"taskID", std::move(taskID)}});
    request.trigger = Platform::CalendarNotificationTrigger::matching(berlinTime(2025, 4, 3, 9), Vorna::Testing::berlin());
    return request;
  }
  // Sorted, so the tests compare which requests are pending and not the order in which they were
  // added.
  std::vector<std::string> pendingIDs() {
    std::vector<std::string> out;
    for (const auto& r : pending()) out.push_back(r.identifier);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(TaskNotificationRebuildTest, ReplacesTaskRequestsWithTheStoredTasksReminders) {
  auto center = notifications->center();
  // Names a task that is not in the database, so the rebuild has to drop it.
  center->add(pendingFor("stale", "stale"));
  // A numeric id does not mark a task's request, so the rebuild has to leave this one alone.
  center->add(pendingFor("number", 7));
  TaskDo later = makeTask("later");
  later.title = "Call Ana";
  later.reminder = berlinTime(2025, 3, 30, 9, 5);
  // Its time is already over on the test clock, so it gets no request, although the task itself is
  // still open.
  TaskDo passed = makeTask("passed");
  passed.reminder = berlinTime(2025, 3, 29, 9);
  // This task and the next have reminders still to come; their projects, "completed" and
  // "deleted", are what keeps them from being scheduled.
  TaskDo done = makeTask("done");
  done.projectID = "completed";
  done.reminder = berlinTime(2025, 3, 30, 9);
  TaskDo gone = makeTask("gone");
  gone.projectID = "deleted";
  gone.reminder = berlinTime(2025, 3, 30, 9);
  const TaskDo none = makeTask("none");  // no reminder: nothing to schedule
  for (const TaskDo& t : {none, later, passed, done, gone}) loop.runToCompletion(db->addTask(t));
  rebuild->request();
  // A rebuilt request carries the task's id as its identifier, so "later" here is the new request.
  EXPECT_EQ(pendingIDs(), (std::vector<std::string>{"later", "number"}));
  for (const auto& request : pending()) {
    if (request.identifier != "later") continue;
    EXPECT_EQ(request.content.title, "Call Ana");
    // The one request builder names the day: tomorrow is not "Today".
    EXPECT_EQ(request.content.body, "Tomorrow, 09:05.");
    EXPECT_EQ(request.content.badge, 1);
  }
}

TEST_F(TaskNotificationRebuildTest, AFailedReadLeavesEveryPendingRequest) {
  auto center = notifications->center();
  center->add(pendingFor("t1", "t1"));
  center->add(pendingFor("t2", "t2"));
  // Takes the place of the usual database read. Both old requests can survive only if the rebuild
  // reads the tasks before it removes anything.
  auto failing = std::make_shared<Vorna::TaskNotificationRebuild>(
      []() -> Platform::Async<Platform::IdentifiedArray<TaskDo>> {
        throw std::runtime_error("the store cannot be read");
        // Never reached, but the co_return makes the lambda a coroutine; without it the lambda
        // would be a plain function that throws as soon as it is called.
        co_return Platform::IdentifiedArray<TaskDo>{};
      });
  failing->request();
  EXPECT_EQ(pendingIDs(), (std::vector<std::string>{"t1", "t2"}));
}

TEST_F(TaskNotificationRebuildTest, RebuildsAskedMeanwhileRunOnceAfterTheRunningOne) {
  // Each read waits a second on the test clock and counts itself.
  auto reads = std::make_shared<int>(0);
  auto slow = std::make_shared<Vorna::TaskNotificationRebuild>(
      [reads, clock = clock]() -> Platform::Async<Platform::IdentifiedArray<TaskDo>> {
        // Counted before the wait, so the number tells how many reads have started, not how many
        // have finished.
        ++*reads;
        auto waiting = clock->sleep(1s);
        co_await std::move(waiting);
        co_return Platform::IdentifiedArray<TaskDo>{};
      });
  slow->request();
  // Lets the first read start and stop at its sleep, so that the next three requests arrive while
  // it is running.
  loop.runUntilIdle();
  slow->request();
  slow->request();
  slow->request();
  EXPECT_EQ(*reads, 1);
  // Ends the first read, after which the waiting rebuild starts and counts the second.
  loop.advance(*clock, 1s);
  EXPECT_EQ(*reads, 2);  // the three asked meanwhile are one rebuild
  // Ends the second read. The count stays at 2, so the waiting request was used up and does not
  // start a third.
  loop.advance(*clock, 1s);
  loop.runUntilIdle();
  EXPECT_EQ(*reads, 2);
}

}  // namespace
