/*
 * Checks what a task row shows and how it reacts to input. The first tests pass tasks to the
 * functions that compute the start chip, the flags and the accessibility label, with "now" and the
 * calendar fixed. The later ones place real row views in a window, each bound to its own test
 * store. A click or key travels from the view to the store, where the test consumes the action
 * with the state change it expects; a changed shared key travels the other way and is visible
 * after the loop and then the views have settled. The last test renders the rows to image files.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/TaskCheckboxButtonView.hpp"
#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabaseClient.hpp"
#include "app/Sources/Data/TaskUtils/DelayedCompletions.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Tasks/StartDateTagView.hpp"
#include "app/Sources/Tasks/TaskFlagsView.hpp"
#include "app/Sources/Tasks/TaskProjectReferenceView.hpp"
#include "app/Sources/Tasks/TaskView.hpp"
#include "app/Sources/Utils/AccessibilityHelper.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"

using namespace std::chrono_literals;

namespace Vorna::Testing {
namespace {

using F = TaskFeature;
using ZelCore::Recurrence;
using ZelCore::TaskDo;
using Kind = StartDateTagView::Content::Kind;

// Berlin time in English, "now" Wednesday 19 March 2025, 10:00.
struct TaskRowTest : Platform::FeatureTest {
  // Initialised before the constructor body runs, which hands it to the date generator.
  Platform::Date now = berlinTime(2025, 3, 19, 10);
  Platform::Calendar calendar = berlin();

  // Zone, locale and date are set for the whole process because some calls take no calendar or
  // date of their own, such as the label lookup in the click test.
  TaskRowTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
    // A copy of the current defaults is changed and set again, so the other dependencies keep
    // their values.
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(now));
    Platform::DependencyValues::setProcessDefault(values);
  }
  // Drops the overrides again, since they belong to the process and would reach tests that run
  // after this one.
  ~TaskRowTest() override {
    Platform::TimeZone::setProcessDefault(std::nullopt);
    Platform::Locale::setProcessDefault(std::nullopt);
  }

  // An open, non-repeating task with neither dates nor notes set, so what a test sees beyond the
  // title comes from the fields it sets itself.
  static TaskDo task(std::string id = "T1") {
    TaskDo t;
    t.id = std::move(id);
    t.title = "Write the report";
    t.projectID = "P1";
    t.isRepeating = false;
    return t;
  }
  // Shared-key changes reach the row stores on the main actor (the test loop), then the views.
  void settle() {
    // The order matters: the loop first brings the change into the row stores, and only then do
    // the views have something new to take up.
    loop.runUntilIdle();
    harness().settle();
  }
  // Gives the row its own DelayedCompletions and a store call that succeeds without effect. No
  // delay is passed to the state, so a click here puts nothing on the pending list.
  Platform::TestStore<F> row(const TaskDo& t, bool inToday = false) {
    return testStore<F>(F::State(inToday, t), [this](Platform::DependencyValues& deps) {
      deps.set<Platform::DateKey>(Platform::DateGenerator::constant(now));
      deps.set<DelayedCompletionsKey>(std::make_shared<DelayedCompletions>());
      auto client = TaskDatabaseClient::testValue();
      // The co_return is what makes this lambda a coroutine and lets it finish at once.
      client.completeTask = [](std::string) -> Platform::Async<void> { co_return; };
      deps.set<TaskDatabaseKey>(client);
    });
  }
};

// A window on the appearance's background holding rows one under the other.
struct RowStage {
  struct Window final : QWidget {
    // Resolves the colour at paint time from the window's own appearance, so dark rows are drawn
    // on a dark ground.
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::secondaryBackground(), Theme::appearanceOf(this)));
    }
  } window;
  // Plain pointers without ownership; the views are children of the window and are deleted with
  // it.
  std::vector<TaskView*> rows;

  explicit RowStage(ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    // Set before any row is added, so the views are created inside a window that already has its
    // appearance.
    Theme::setAppearance(window, appearance);
    // Constructing the layout with the window installs it there, and the window owns it from then
    // on.
    new QVBoxLayout(&window);
  }
  // Rows must be added before show, which ends the layout with a stretch; a later row would land
  // below it. The reference stays valid as long as the stage.
  TaskView& add(TaskView::Props props) {
    auto* view = new TaskView(std::move(props), &window);
    static_cast<QVBoxLayout*>(window.layout())->addWidget(view);
    rows.push_back(view);
    return *view;
  }
  void show(QSize size = {520, 120}) {
    // Takes up the spare height, so the rows stay together at the top instead of being spread over
    // the window.
    static_cast<QVBoxLayout*>(window.layout())->addStretch();
    harness().show(window, size);
    harness().settle();
  }
};

// The list the task is in decides first: deleted hides the chip and completed shows the completion
// day alone. For an open task, a Today list or repetition hides the chip, and what remains is
// worded by its distance from now.
TEST_F(TaskRowTest, TheStartChipShowsTheDayAndTimeOrTheCompletionDay) {
  struct Row {
    const char* name;
    std::string projectID;
    std::optional<Platform::Date> start;
    bool timed;
    bool inToday;
    bool repeating;
    std::optional<Platform::Date> completion;
    Kind kind;
    // Compared only when a chip is expected; in the rows of kind none it is a filler.
    std::string day;
    std::optional<std::string> time;
  };
  // Without an hour this is midnight, which is how the table writes a start that has no time.
  const auto at = [](int day, int hour = 0, int minute = 0) { return berlinTime(2025, 3, day, hour, minute); };
  // Counted from Wednesday the 19th: the 26th is seven days ahead and still reads Wed, the 27th is
  // eight ahead and becomes 27/03. The 12th is past and has no time, so it reads Today, whereas
  // the timed start on the 18th keeps Yesterday. Dates put the day first and times use 24 hours
  // although the locale is en_US.
  const Row rows[] = {
      {"a deleted task never shows a chip", "deleted", at(18, 9), true, false, false, at(18), Kind::none, "", {}},
      {"a completed task shows its completion day", "completed", at(10), false, true, false, at(19, 8), Kind::completion,
       "Today", {}},
      {"a completed task without a completion date shows nothing", "completed", at(10), false, false, false, {},
       Kind::none, "", {}},
      {"a past date-only start reads Today without a time", "P1", at(12), false, false, false, {}, Kind::start, "Today",
       {}},
      {"a timed start yesterday keeps its day and time", "P1", at(18, 9, 30), true, false, false, {}, Kind::start,
       "Yesterday", "09:30"},
      {"three days back is a weekday", "P1", at(16, 14), true, false, false, {}, Kind::start, "Sun", "14:00"},
      {"ten days back is day and month", "P1", at(9, 14), true, false, false, {}, Kind::start, "09/03", "14:00"},
      {"tomorrow is a weekday, not Tomorrow", "P1", at(20), false, false, false, {}, Kind::start, "Thu", {}},
      {"seven days ahead is a weekday", "P1", at(26), false, false, false, {}, Kind::start, "Wed", {}},
      {"eight days ahead is day and month", "P1", at(27), false, false, false, {}, Kind::start, "27/03", {}},
      {"an open task in a Today list shows no chip", "P1", at(20), false, true, false, {}, Kind::none, "", {}},
      {"a repeating task shows no chip", "P1", at(20), false, false, true, {}, Kind::none, "", {}},
      {"no start, no chip", "P1", {}, false, false, false, {}, Kind::none, "", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TaskDo t = task();
    t.projectID = row.projectID;
    t.startDate = row.start;
    t.startDateIncludesTime = row.timed;
    t.isRepeating = row.repeating;
    t.completionDate = row.completion;
    const auto content = StartDateTagView::content(t, row.inToday, now, calendar);
    EXPECT_EQ(content.kind, row.kind);
    if (row.kind != Kind::none) {
      EXPECT_EQ(content.day, row.day);
      EXPECT_EQ(content.time, row.time);
    }
  }
}

TEST_F(TaskRowTest, FlagsShowTagsPassedTimeRemindersAndDeadlinesInRedWhenDue) {
  using Reminder = TaskFlagsView::Reminder;
  using Deadline = TaskFlagsView::Deadline;
  struct Row {
    const char* name;
    // Changes a fresh base task, so the cases do not build on each other.
    std::function<void(TaskDo&)> setUp;
    // Compared as a whole: a case that names one flag also states that the others stay off.
    TaskFlagsView::Content expected;
  };
  const auto at = [](int day, int hour = 0, int minute = 0) { return berlinTime(2025, 3, day, hour, minute); };
  // Starts at 08:00 with times on both ends, so the cases differ in the end alone. The end counts
  // as passed from that very minute: with now at 10:00, an end at 10:00 has passed and one at
  // 10:01 has not.
  const auto timedRange = [&](TaskDo& t, Platform::Date end) {
    t.startDate = berlinTime(2025, 3, 19, 8);
    t.startDateIncludesTime = true;
    t.endDate = end;
    t.endDateIncludesTime = true;
  };
  // Reminders turn red by the minute, deadlines by the day. At 10:00 a reminder for 15:30 is still
  // gray, while a deadline at 18:00 today is already red. The reminder names its day in the
  // Yesterday case but not for today or next week.
  const Row rows[] = {
      {"tags show the tag mark", [](TaskDo& t) { t.tags = {"G1"}; }, {.tags = true}},
      {"a range ending now has passed", [&](TaskDo& t) { timedRange(t, berlinTime(2025, 3, 19, 10)); },
       {.timePassed = true}},
      {"a range ending later has not", [&](TaskDo& t) { timedRange(t, berlinTime(2025, 3, 19, 10, 1)); }, {}},
      {"a done task never shows the passed time", [&](TaskDo& t) {
         // This range ended an hour ago, so being done is the one thing that hides the mark.
         timedRange(t, at(19, 9));
         t.done = true;
       }, {}},
      {"an end without a time is no timed range", [&](TaskDo& t) {
         timedRange(t, at(19, 9));
         // The end at 09:00 has gone by, but without its time flag it does not count.
         t.endDateIncludesTime = false;
       }, {}},
      {"a reminder later today is gray", [&](TaskDo& t) { t.reminder = at(19, 15, 30); },
       {.reminder = Reminder{.bellOnly = false, .day = {}, .time = "15:30", .red = false}}},
      {"a reminder earlier today is red without a day", [&](TaskDo& t) { t.reminder = at(19, 8); },
       {.reminder = Reminder{.bellOnly = false, .day = {}, .time = "08:00", .red = true}}},
      {"a reminder yesterday names the day", [&](TaskDo& t) { t.reminder = at(18, 8); },
       {.reminder = Reminder{.bellOnly = false, .day = "Yesterday", .time = "08:00", .red = true}}},
      {"a reminder next week shows only its time", [&](TaskDo& t) { t.reminder = at(26, 9); },
       {.reminder = Reminder{.bellOnly = false, .day = {}, .time = "09:00", .red = false}}},
      {"a repeating task's reminder is the bell alone", [&](TaskDo& t) {
         // Yesterday's reminder would be red and name its day; repetition reduces it to a gray
         // bell.
         t.reminder = at(18, 8);
         t.isRepeating = true;
       }, {.reminder = Reminder{.bellOnly = true, .day = {}, .time = "", .red = false}}},
      {"a deadline today is red", [&](TaskDo& t) { t.deadline = at(19, 18); }, {.deadline = Deadline{"Today", true}}},
      {"a deadline two days ago counts the days", [&](TaskDo& t) { t.deadline = at(17, 12); },
       {.deadline = Deadline{"2 days due", true}}},
      {"a deadline tomorrow is gray", [&](TaskDo& t) { t.deadline = at(20, 12); },
       {.deadline = Deadline{"Tomorrow", false}}},
      {"the completed list hides reminder and deadline", [&](TaskDo& t) {
         t.projectID = "completed";
         // Both this and the deadline are overdue and would be red in an ordinary list.
         t.reminder = at(18, 8);
         t.deadline = at(17);
       }, {}},
      {"the deleted list keeps them", [&](TaskDo& t) {
         t.projectID = "deleted";
         t.deadline = at(20, 12);
       }, {.deadline = Deadline{"Tomorrow", false}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TaskDo t = task();
    row.setUp(t);
    EXPECT_EQ(TaskFlagsView::content(t, now, calendar), row.expected);
  }
}

TEST_F(TaskRowTest, TheAccessibilityLabelJoinsWhatTheRowShows) {
  TaskDo t = task();
  // With nothing else to report the label is the bare title, without separators.
  EXPECT_EQ(AccessibilityHelper::taskLabel(t, now, calendar), "Write the report");
  t.title.clear();
  t.done = true;
  t.reminder = berlinTime(2025, 3, 18, 8);
  t.deadline = berlinTime(2025, 3, 20, 12);
  t.startDate = berlinTime(2025, 3, 19, 8);
  t.startDateIncludesTime = true;
  t.endDate = berlinTime(2025, 3, 19, 9);
  t.endDateIncludesTime = true;
  // The recurrence alone produces the "Repeats" part; isRepeating is still false.
  t.recurrence = Recurrence(Recurrence::Frequency::daily, 1);
  // The order is fixed: state, title or its placeholder, reminder, deadline, passed time,
  // repetition. The passed time is spoken although the task is done, a case in which TaskFlagsView
  // leaves it out.
  EXPECT_EQ(AccessibilityHelper::taskLabel(t, now, calendar),
            "Completed, New Task, Reminder: Yesterday at 08:00, Deadline: Tomorrow, Scheduled time has passed, "
            "Repeats: Every day");
}

TEST_F(TaskRowTest, TheRowShowsItsMarksAndSecondaryLine) {
  // Gives P1 a title, so that a project line can find it by id.
  Platform::Shared(SharedKeys::allProjects).upsert(ZelCore::Project("A1", false, "#FF0000", std::nullopt, "U1", "folder",
                                                                    "P1", 0, false, false, "", {}, "Errands"));
  TaskDo repeating = task("R");
  repeating.recurrence = Recurrence(Recurrence::Frequency::daily, 1);
  TaskDo untitled = task("E");
  untitled.title.clear();
  untitled.recurrence = repeating.recurrence;
  TaskDo spaces = task("N");
  // Blanks count as notes: the row is expected to show the notes mark for them.
  spaces.notes = "   ";
  TaskDo completed = task("C");
  completed.projectID = "completed";
  // The project line of a completed task names the list it came from, not the completed list.
  completed.beforeDoneProjectID = "inbox";
  TaskDo unknown = task("U");
  // An id that no project has: the line exists but has no project to show.
  unknown.projectID = "gone";

  auto r = row(repeating);
  auto e = row(untitled);
  auto n = row(spaces);
  auto c = row(completed);
  auto u = row(unknown);
  // A second store over the same repeating task, so one task can be compared with and without the
  // project line.
  auto rp = row(repeating);
  // Declared after the row stores and therefore destroyed before them, views included.
  RowStage stage;
  auto& repeatRow = stage.add({.store = r.store()});
  auto& untitledRow = stage.add({.showProjectTitle = true, .store = e.store()});
  auto& notesRow = stage.add({.store = n.store()});
  auto& completedRow = stage.add({.showProjectTitle = true, .store = c.store()});
  auto& unknownRow = stage.add({.showProjectTitle = true, .store = u.store()});
  auto& projectOverRepeat = stage.add({.showProjectTitle = true, .store = rp.store()});
  stage.show({520, 360});

  EXPECT_TRUE(repeatRow.showsRepeatMark());
  // The repeat mark stands where an ordinary row has its check box.
  EXPECT_FALSE(repeatRow.showsCheckbox());
  EXPECT_EQ(repeatRow.repeatLine(), QString("Every day"));

  EXPECT_TRUE(untitledRow.showsPlaceholder());
  EXPECT_EQ(untitledRow.shownTitle(), "New Task");
  // The placeholder row has no secondary line at all, although it asks for the project title and
  // its task repeats.
  EXPECT_FALSE(untitledRow.showsProjectLine());
  EXPECT_EQ(untitledRow.repeatLine(), std::nullopt);

  EXPECT_TRUE(notesRow.showsNotesMark());
  EXPECT_TRUE(notesRow.showsCheckbox());
  EXPECT_FALSE(repeatRow.showsNotesMark());

  // ASSERT rather than EXPECT here and on the next line, as the checks that follow dereference
  // both results.
  ASSERT_TRUE(completedRow.showsProjectLine());
  ASSERT_TRUE(completedRow.projectLine()->shown().has_value());
  EXPECT_EQ(completedRow.projectLine()->shown()->id, "inbox");
  EXPECT_FALSE(unknownRow.projectLine()->shown().has_value());

  EXPECT_TRUE(projectOverRepeat.showsProjectLine());
  // There is room for one secondary line, and the project goes before the repetition.
  EXPECT_EQ(projectOverRepeat.repeatLine(), std::nullopt);
  ASSERT_TRUE(projectOverRepeat.projectLine()->shown().has_value());
  EXPECT_EQ(projectOverRepeat.projectLine()->shown()->title, "Errands");
}

TEST_F(TaskRowTest, FillsFollowSelectionHoverAndDragAndTheSlotCoverSparesPreviews) {
  auto store = row(task());
  // Both rows show T1, so one change of a shared key reaches the real row and the preview alike.
  auto previewStore = row(task());
  RowStage stage;
  auto& view = stage.add({.showBackground = true, .store = store.store()});
  auto& preview = stage.add({.showBackground = true, .store = previewStore.store(), .isMock = true});
  stage.show();
  // The lowest rank of the fills. From here the test climbs: hover replaces the background, and
  // the marked fill of a selected or dragged row replaces hover.
  EXPECT_EQ(view.fill(), TaskView::Fill::background);
  Platform::UI::Testing::hover(view);
  settle();
  EXPECT_EQ(view.fill(), TaskView::Fill::hover);  // hover wins over the background

  Platform::Shared(SharedKeys::selectedTask).set("T1");
  settle();
  EXPECT_EQ(view.fill(), TaskView::Fill::marked);  // selection wins over hover
  Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
  // The pointer has to leave as well, or the last check would find hover instead of the
  // background.
  Platform::UI::Testing::unhover(view);

  Platform::Shared(SharedKeys::draggedTasks).set({"T1"});
  settle();
  EXPECT_EQ(view.fill(), TaskView::Fill::marked);
  EXPECT_FALSE(view.showsSlotCover());  // the drag has not moved yet
  // The resting position counts as not moved; being 4 points away from it is enough to cover the
  // slot.
  Platform::Shared(SharedKeys::dragPosition).set(Point{4, 0});
  settle();
  EXPECT_TRUE(view.showsSlotCover());
  // The preview is marked like the row itself, but its slot is never covered.
  EXPECT_EQ(preview.fill(), TaskView::Fill::marked);
  EXPECT_FALSE(preview.showsSlotCover());
  Platform::Shared(SharedKeys::highlightedTasks).set({});
  Platform::Shared(SharedKeys::draggedTasks).set({});
  Platform::Shared(SharedKeys::dragPosition).set(Point{});
  settle();
  EXPECT_EQ(view.fill(), TaskView::Fill::background);
}

TEST_F(TaskRowTest, ClicksKeysAndTheAccessibleActionSendTheRowsActions) {
  auto store = row(task());
  RowStage stage;
  auto& view = stage.add({.store = store.store()});
  stage.show();

  Platform::UI::Testing::click(*view.checkbox());
  // Takes the action the view has sent and checks its effect. The pending list is not mentioned
  // because this row has no delay.
  store.receiveFromView(F::DoneButtonTapped{"P1"}, [](F::State& s) { s.task.done = true; });
  // Lets the store call begun by the click finish before the view is read.
  store.runUntilIdle();
  harness().settle();
  EXPECT_TRUE(view.checkbox()->accessibleName().contains("incomplete"));

  // With Ctrl the click adds the row to the highlights and leaves the selection alone; the plain
  // click below swaps the highlight for a selection.
  Platform::UI::Testing::click(view, QPoint(view.width() / 2, view.height() / 2), Qt::ControlModifier);
  store.receiveFromView(F::TaskHighlighted{false}, [](F::State& s) { s.highlightedTasks.set({"T1"}); });

  Platform::UI::Testing::click(view);
  store.receiveFromView(F::TaskTapped{true}, [](F::State& s) {
    s.highlightedTasks.set({});
    s.selectedTask.set("T1");
  });

  // Cleared first, as the selection is already T1 and the Return key would otherwise change
  // nothing.
  Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
  view.setFocus();
  QTest::keyClick(&view, Qt::Key_Return);
  store.receiveFromView(F::TaskTapped{true}, [](F::State& s) { s.selectedTask.set("T1"); });

  Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
  settle();
  // Built from the store's current state because the first click made the task done, and the label
  // now begins with "Completed". The same text serves as the key for finding the row among the
  // accessible elements.
  const QString label = QString::fromStdString(AccessibilityHelper::taskLabel(store.state().task, now));
  const auto element = Platform::UI::Testing::accessibleElement(stage.window, label);
  EXPECT_TRUE(element.actions.contains("Show Task Details"));
  Platform::UI::Testing::performAccessibleAction(stage.window, label, "Show Task Details");
  store.receiveFromView(F::TaskTapped{true}, [](F::State& s) { s.selectedTask.set("T1"); });
  // The check box is reachable on its own.
  EXPECT_NO_THROW(Platform::UI::Testing::accessibleElement(stage.window, view.checkbox()->accessibleName()));
}

TEST_F(TaskRowTest, SnapshotsOfARowListWithEveryFlagInLightAndDark) {
  // Chooses a folder beside the test program when none is given; an empty value counts as none.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/task-rows").toLocal8Bit());
  }
  Platform::Shared(SharedKeys::allProjects).upsert(ZelCore::Project("A1", false, "#FF0000", std::nullopt, "U1", "folder",
                                                                    "P1", 0, false, false, "", {}, "Errands"));
  // Every flag at once, in its overdue form: the range ended yesterday, the reminder is from
  // yesterday and the deadline is two days old.
  TaskDo everything = task("A");
  everything.title = "Pay the electricity bill";
  everything.notes = "Account 42";
  everything.tags = {"G1"};
  everything.startDate = berlinTime(2025, 3, 18, 8);
  everything.startDateIncludesTime = true;
  everything.endDate = berlinTime(2025, 3, 18, 9);
  everything.endDateIncludesTime = true;
  everything.reminder = berlinTime(2025, 3, 18, 8);
  everything.deadline = berlinTime(2025, 3, 17, 12);
  TaskDo repeating = task("B");
  repeating.title = "Water the plants";
  repeating.recurrence = Recurrence(Recurrence::Frequency::weekly, 1, {ZelCore::Weekday::monday, ZelCore::Weekday::friday});
  // Set besides the recurrence, as it is this flag that reduces the reminder to a bell and hides
  // the start chip.
  repeating.isRepeating = true;
  repeating.reminder = berlinTime(2025, 3, 19, 18);
  TaskDo upcoming = task("C");
  upcoming.startDate = berlinTime(2025, 3, 21);
  upcoming.deadline = berlinTime(2025, 3, 20, 12);
  upcoming.reminder = berlinTime(2025, 3, 21, 9, 15);
  TaskDo done = task("D");
  done.title = "Book the train";
  done.done = true;
  done.projectID = "completed";
  done.beforeDoneProjectID = "P1";
  done.completionDate = berlinTime(2025, 3, 19, 9);
  TaskDo untitled = task("E");
  untitled.title.clear();
  // The factor is a shared value that outlives the stage, which is why it is put back after the
  // loops.
  Platform::Shared factor(ZelCore::fontFactor);
  for (const double scale : {1.0, 1.5}) {
    factor.set(scale);
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      // Stores and stage are built anew in each pass, so no picture carries state over from the
      // one before.
      auto a = row(everything);
      auto b = row(repeating);
      auto c = row(upcoming);
      auto d = row(done);
      auto e = row(untitled);
      RowStage stage(appearance);
      stage.add({.showBackground = true, .store = a.store()});
      stage.add({.showBackground = true, .store = b.store()});
      stage.add({.showBackground = true, .showProjectTitle = true, .store = c.store()});
      stage.add({.showBackground = true, .showProjectTitle = true, .store = d.store()});
      stage.add({.showBackground = true, .store = e.store()});
      // Marks the third row, so each picture also holds a selected one. The loop then runs so that
      // the stores know it before the first painting.
      Platform::Shared(SharedKeys::selectedTask).set("C");
      loop.runUntilIdle();
      // The height grows with the text: 330 at factor 1.0 and 495 at 1.5.
      stage.show({560, static_cast<int>(330 * scale)});
      // Gives four names, from task-rows-light-1.0 to task-rows-dark-1.5, so no pass overwrites
      // another.
      const std::string name = std::string("task-rows-") + (appearance == ZelCore::Appearance::light ? "light" : "dark") +
                               (scale > 1 ? "-1.5" : "-1.0");
      // EXPECT lets the loops go on after a missing file, so the reset of the factor is still
      // reached.
      EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, name))) << name;
      Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
    }
  }
  factor.set(1.0);
}

}  // namespace
}  // namespace Vorna::Testing
