/*
 * Checks the Today page from its arithmetic up to its pictures. The first tests call the layout
 * and pane rules as plain functions over tables of cases; the later ones put real widgets in a
 * window. Most widget tests follow one path: load shared values, mount a planner if one is wanted,
 * build a Stage, settle, then read the views back. Shared keys and the process-wide dependency
 * defaults are the state that ties these steps together, so a planner is mounted before the Stage
 * that should show it. Snapshot tests also wait for the Deadlines card to stop pulsing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "app/Sources/Components/GradientGlowStrokeView.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/PlannerView.hpp"
#include "app/Sources/Today/DayTasksView.hpp"
#include "app/Sources/Today/DeadlineTasksSectionView.hpp"
#include "app/Sources/Today/MacTodayTaskPaneView.hpp"
#include "app/Sources/Today/ProjectTasksListView.hpp"
#include "app/Sources/Today/ResizeBar.hpp"
#include "app/Sources/Today/TodayTaskRows.hpp"
#include "app/Sources/Today/TaskNotificationRebuild.hpp"
#include "app/Sources/Today/TodayLayout.hpp"
#include "app/Sources/Today/TodayPaneRules.hpp"
#include "app/Sources/Today/TodayPlannerPane.hpp"
#include "app/Sources/Today/TodayView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/PlannerTestCoordinators.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestSupport.hpp"
#include "app/Tests/Today/TodayFixture.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/CursorStack.hpp"
#include "platform/UI/ScrollView.hpp"

namespace Vorna::Testing {
namespace {

namespace Rules = TodayPaneRules;
using ZelCore::Appearance;

// The rows use a page 1000 points wide. Up to 1 the ratio is a share of that width, so 0.4 gives
// 400; 350 is taken as points. Both limits are inclusive: 0.2 and 0.8 still show two panes, while
// 0.19 and 0.81 each hide one. Without a planner the task pane takes the full width whatever the
// share, even at 0.1, which would otherwise hide it.
TEST(TodayLayout, TheShareDecidesThePanesAndTheBar) {
  struct Row {
    const char* name;
    double ratio;
    bool planner;
    double leftWidth;
    // The bar's left edge. Between two panes it sits 4 points before the seam, 400 - 4 = 396. At
    // the ends it is held inside the page: 0 when the left pane is hidden, and 1000 - 8 = 992 when
    // the planner is.
    double barOffset;
    bool leftHidden, plannerHidden;
  };
  for (const Row& row : std::vector<Row>{{"0.4", 0.4, true, 400, 396, false, false},
                                         {"0.19 hides the pane", 0.19, true, 0, 0, true, false},
                                         {"0.2 shows both", 0.2, true, 200, 196, false, false},
                                         {"0.8 shows both", 0.8, true, 800, 796, false, false},
                                         {"0.81 hides the planner", 0.81, true, 1000, 992, false, true},
                                         {"350 points", 350, true, 350, 346, false, false},
                                         {"no planner mounted", 0.4, false, 1000, 992, false, true},
                                         {"no planner, pane share hidden", 0.1, false, 1000, 992, false, true}}) {
    SCOPED_TRACE(row.name);
    const TodayLayout layout = TodayLayout::compute(row.ratio, 1000, row.planner);
    EXPECT_DOUBLE_EQ(layout.leftWidth, row.leftWidth);
    EXPECT_DOUBLE_EQ(layout.barOffset, row.barOffset);
    EXPECT_EQ(layout.leftHidden, row.leftHidden);
    EXPECT_EQ(layout.plannerHidden, row.plannerHidden);
    // Derived from the two flags rather than listed in the table, so a new row cannot contradict
    // itself.
    EXPECT_EQ(layout.collapsed(), row.leftHidden || row.plannerHidden);
  }
  EXPECT_EQ(TodayLayout::compute(0.4, 0).width, 1);  // a width of 0 counts as 1 point
  // At this width 0.4 - 4 would be negative; the offset must stop at 0.
  EXPECT_EQ(TodayLayout::compute(0.4, 0).barOffset, 0);
}

// Follows the two-way link between the sidebar's page and the pane's selection. selectionForPage
// and afterPageChange go from page to selection, and pageToWrite goes back, with nullopt meaning
// that the page is left as it is.
TEST(TodayPaneRules, PagesSelectionsAndTheWritesBack) {
  using S = TodayPaneSelection;
  using P = S::PreviousSelection;
  // Holds P alone, so the ids X and Q used below are ones the workspace does not know.
  const auto projects = Platform::IdentifiedArray<ZelCore::Project>({makeProject("P", "A")});
  struct PageRow {
    Panel page;
    S selection;
  };
  // Pages that stand for a list map to that list's id, and recentlyDeleted maps to "deleted", not
  // to its own name. The last three rows name no list and fall back to the Today lists.
  for (const PageRow& row : std::vector<PageRow>{{Panel::Kind::inbox, S::project("inbox")},
                                                 {Panel::Kind::completed, S::project("completed")},
                                                 {Panel::Kind::recentlyDeleted, S::project("deleted")},
                                                 {Panel::project("P"), S::project("P")},
                                                 {Panel::Kind::planner, S::today()},
                                                 {Panel::Kind::assistant, S::today()},
                                                 {Panel::Kind::allProjects, S::today()}}) {
    EXPECT_EQ(Rules::selectionForPage(row.page), row.selection);
  }
  // A built-in list shown from its own page is written back as a project page with its id.
  EXPECT_EQ(Rules::pageToWrite(S::today(), S::project("deleted"), Panel::Kind::recentlyDeleted), Panel::project("deleted"));
  // Opening the selector never writes the page; a planner page under the Today lists stays.
  EXPECT_EQ(Rules::pageToWrite(S::project("P"), S::selector(P::project("P")), Panel::project("P")), std::nullopt);
  EXPECT_EQ(Rules::pageToWrite(S::today(), S::today(), Panel::Kind::planner), std::nullopt);
  // Leaving a project for a page that names no list returns to the lists and writes today.
  const S back = Rules::afterPageChange(S::project("P"), Panel::Kind::planner);
  // The two rules work as a pair here: the first drops the project, and the second compares the
  // old and new selections and asks for today to replace the planner page. The planner page alone
  // would not cause a write, as the case above shows.
  EXPECT_EQ(back, S::today());
  EXPECT_EQ(Rules::pageToWrite(S::project("P"), back, Panel::Kind::planner), Panel(Panel::Kind::today));
  // An open selector stays open for its own project, and closes for another.
  EXPECT_EQ(Rules::afterPageChange(S::selector(P::project("P")), Panel::project("P")), S::selector(P::project("P")));
  // The rule takes no project collection, so it switches to Q without knowing whether Q exists.
  EXPECT_EQ(Rules::afterPageChange(S::selector(P::project("P")), Panel::project("Q")), S::project("Q"));
  // The planner page resolves to the Today lists, which is what this selector already remembers,
  // so it has no reason to close.
  EXPECT_EQ(Rules::afterPageChange(S::selector(P::today()), Panel::Kind::planner), S::selector(P::today()));
  // Opening stores the current selection inside the selector and closing hands it back, so two
  // toggles end where they began.
  EXPECT_EQ(Rules::toggleSelector(S::project("P")), S::selector(P::project("P")));
  EXPECT_EQ(Rules::toggleSelector(S::selector(P::today())), S::today());
  // A selector that remembers today must differ from today itself, or opening it would look like
  // no change.
  EXPECT_NE(S::selector(P::today()), S::today());
  // The header: Today, a built-in list, a project, and an id not yet known.
  EXPECT_EQ(Rules::shownProject(S::today(), projects).id, "today");
  EXPECT_EQ(Rules::shownProject(S::project("inbox"), projects).id, "inbox");
  EXPECT_EQ(Rules::shownProject(S::project("P"), projects).title, "Project P");
  const ZelCore::Project unknown = Rules::shownProject(S::project("X"), projects);
  // An id without a record still gets a header, with a stand-alone title and icon, instead of an
  // empty one or a failure.
  EXPECT_EQ(unknown.title, "Unknown Project");
  EXPECT_EQ(unknown.icon, "folder.fill");
  // Being editable depends on the id and the kind of selection, not on the record being loaded: X
  // is accepted although `projects` lacks it. A built-in list is refused, and so is an open
  // selector, even one that remembers P.
  EXPECT_EQ(Rules::editableProjectID(S::project("X")), "X");
  EXPECT_EQ(Rules::editableProjectID(S::project("deleted")), std::nullopt);
  EXPECT_EQ(Rules::editableProjectID(S::selector(P::project("P"))), std::nullopt);
  // A shown project missing from the workspace is checked in the store, a built-in list never.
  EXPECT_EQ(Rules::projectToVerify(S::project("X"), projects), "X");
  // nullopt means there is nothing to look up: P is in the collection, and inbox is built in and
  // so is not expected there.
  EXPECT_EQ(Rules::projectToVerify(S::project("P"), projects), std::nullopt);
  EXPECT_EQ(Rules::projectToVerify(S::project("inbox"), projects), std::nullopt);
  EXPECT_EQ(Rules::selectBoardProject(ZelCore::Project::makeBaseProject("inbox")), S::project("inbox"));
}

// The board marks its card by id, so the Today lists need an id of their own, "today", beside the
// real project ids. The second half pins down the records that the create buttons start from.
TEST(TodayPaneRules, TheBoardsSelectedCardAndTheCreateButtonsRecords) {
  using P = TodayPaneSelection::PreviousSelection;
  EXPECT_EQ(Rules::boardSelectedProjectID(P::today()), "today");
  EXPECT_EQ(Rules::boardSelectedProjectID(P::project("inbox")), "inbox");
  EXPECT_EQ(Rules::boardSelectedProjectID(P::project("P")), "P");

  const ZelCore::Project project = Rules::newProject("NEW");
  // Compared as a whole record, so a changed default in newProject fails here. The new project
  // belongs to "noArea", has the id passed in, index 0 and an empty title.
  EXPECT_EQ(project, ZelCore::Project("noArea", false, ZelCore::DesignColor::customAccent().light.hexString(),
                                      std::nullopt, "", "square.dashed.inset.filled", "NEW", 0, false, false, "", {}, ""));
  EXPECT_TRUE(project.hadChanges);

  // The new index is the largest existing one plus 1: {0, 3, 1} gives 4, although the last area
  // has 1. An empty workspace gives 1, as if the largest were 0. That 0 is not a lower limit,
  // though: {-5, -2} gives -1.
  struct Row {
    const char* name;
    std::vector<std::int64_t> indexes;
    std::int64_t expected;
  };
  for (const Row& row : std::vector<Row>{{"after the largest, not the last", {0, 3, 1}, 4},
                                         {"an empty workspace", {}, 1},
                                         {"the built-in area alone", {0}, 1},
                                         {"numbers below the built-in area's", {-5, -2}, -1}}) {
    SCOPED_TRACE(row.name);
    std::vector<ZelCore::Area> areas;
    for (std::size_t i = 0; i < row.indexes.size(); ++i) {
      // The first area becomes the built-in one only if its index is 0. The row with negative
      // numbers therefore holds A0 and A1 and no "noArea".
      areas.push_back(makeArea(i == 0 && row.indexes[i] == 0 ? "noArea" : "A" + std::to_string(i), row.indexes[i]));
    }
    const ZelCore::Area area = Rules::newArea("NEW", Platform::IdentifiedArray<ZelCore::Area>(areas));
    EXPECT_EQ(area, ZelCore::Area(ZelCore::DesignColor::customAccent().light.hexString(), "",
                                  "square.on.square.intersection.dashed", "NEW", row.expected, true, false, ""));
    EXPECT_TRUE(area.hadChanges);
  }
}

// Adds the page's own dependencies to the task editor's fixture. The members are kept here so that
// reinstall() can register the same calendar control and rebuild object again when the planner
// factory changes.
struct TodayViewTest : TaskEditorTest {
  std::shared_ptr<AppleCalendarControl> calendars = std::make_shared<AppleCalendarControl>(false);
  std::shared_ptr<TaskNotificationRebuild> rebuild = std::make_shared<TaskNotificationRebuild>();
  // Starts out empty, and the constructor installs it that way. A test that calls neither mount
  // function therefore gets a page with no planner pane.
  TodayPlannerPaneKey::Value planner;

  TodayViewTest() { reinstall(); }
  // Starts from the current process defaults and replaces three entries, so what was registered
  // before is kept. The mount functions must call it again after assigning `planner`, because
  // changing the member does not by itself change the installed value.
  void reinstall() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<AppleCalendarControlKey>(calendars);
    values.set<TaskNotificationRebuildKey>(rebuild);
    values.set<TodayPlannerPaneKey>(planner);
    Platform::DependencyValues::setProcessDefault(values);
  }
  // A bare widget in the planner's place, for tests about the split and the bar that have no use
  // for real planner content.
  void mountTestPlanner() {
    planner = [] {
      auto view = std::make_unique<QWidget>();
      view->setObjectName("test planner");
      return view;
    };
    reinstall();
  }
  // The planner page itself, each made with a store of its own.
  void mountRealPlanner() {
    // The factory builds the store inside its body, so each call gives a planner with fresh state.
    // The test of the planner's lifetime relies on this when it looks for search text that must be
    // gone.
    planner = [] {
      return std::unique_ptr<QWidget>(std::make_unique<PlannerView>(
          Platform::makeStore<PlannerFeature>(PlannerFeature::State(std::nullopt, 60)), quietPlannerCoordinators()));
    };
    reinstall();
  }
  // A visible calendar with a week of meetings around `now` and one all-day event.
  void loadEvents() {
    Platform::IdentifiedArray<ZelCore::UserCalendar> list;
    list.append(ZelCore::UserCalendar(ZelCore::AccessRole::owner, "3366FF", "work", "Work",
                                      ZelCore::CalendarSource::appleCalendar()));
    list.append(ZelCore::UserCalendar(ZelCore::AccessRole::owner, "34C759", "home", "Home",
                                      ZelCore::CalendarSource::appleCalendar()));
    Platform::Shared(SharedKeys::allCalendars).set(list);
    Platform::IdentifiedArray<ZelCore::Event> events;
    // Places an event by whole days from `now` in the Berlin calendar, then by hours from that
    // day's midnight. For "standup-1", offset -5, hour 9 and length 0.5 give 9:00 to 9:30 five
    // days ago.
    const auto add = [&](const std::string& id, const char* title, const char* calendar, int dayOffset, int hour,
                         double hours, bool allDay = false) {
      ZelCore::Event e;
      e.id = id;
      e.eventID = "p-" + id;
      e.title = title;
      e.calendarID = calendar;
      // Repeats the colours given to the two calendars above; change them together.
      e.color = std::string(calendar) == "work" ? "3366FF" : "34C759";
      const Platform::Date day = berlin().startOfDay(*berlin().dateByAdding(Platform::Calendar::Component::day, dayOffset, now));
      e.isAllDay = allDay;
      e.startDate = day.addingTimeInterval(hour * 3600.0);
      // An all-day event covers 24 hours from its start and ignores `hours`, which is why
      // "offsite" can pass 0 for it.
      e.endDate = allDay ? day.addingTimeInterval(86400) : e.startDate.addingTimeInterval(hours * 3600);
      events.append(e);
    };
    add("standup-1", "Standup", "work", -5, 9, 0.5);
    add("review", "Design review", "work", -4, 11, 1.5);
    add("lunch", "Lunch with Sam", "home", -3, 12, 1);
    add("planning", "Sprint planning", "work", -2, 14, 2);
    add("dentist", "Dentist", "home", -1, 16, 1);
    add("market", "Farmers market", "home", 0, 9, 2);
    add("offsite", "Team offsite", "work", -3, 0, 0, true);
    add("next-week", "Quarterly review", "work", 3, 10, 1);
    Platform::Shared(SharedKeys::allEvents).set(events);
  }
  // The whole workspace, or its first `count` tasks where a test needs only a few rows.
  void loadFixture(std::size_t count = SIZE_MAX) {
    const TodayFixture fixture = TodayFixture::make(now, berlin());
    Platform::Shared(SharedKeys::allAreas).set(fixture.areas);
    Platform::Shared(SharedKeys::allProjects).set(fixture.projects);
    std::vector<ZelCore::TaskDo> tasks = fixture.tasks.elements();
    // The smaller of the two sizes keeps resize() from growing the list. The fixture makes 22
    // rounds over 9 lists, 198 tasks, so the default count keeps them all. A cut of 40 still meets
    // each of the fixture's eleven date and state cases at least three times.
    tasks.resize(std::min(count, tasks.size()));
    Platform::Shared(SharedKeys::allTasks).set(Platform::IdentifiedArray<ZelCore::TaskDo>(std::move(tasks)));
  }
  // One window with one page in it. The page is a child of the window and is destroyed with it, so
  // `today` is a plain pointer that must not be used after the Stage is gone.
  struct Stage {
    QWidget window;
    TodayView* today = nullptr;
    Stage(Platform::Store<TodayFeature> store, QSize size, Appearance appearance = Appearance::light) {
      // Set before the page is built, so its views are created under the requested appearance and
      // need no later switch.
      Theme::setAppearance(window, appearance);
      auto* layout = new QVBoxLayout(&window);  // owned by the window
      // With no margins the page fills the window, and the tests can compare pane widths and
      // positions directly with the size given to the Stage.
      layout->setContentsMargins(0, 0, 0, 0);
      today = new TodayView(std::move(store), &window);
      layout->addWidget(today);
      harness().show(window, size);
    }
  };
  Platform::Store<TodayFeature> store() { return Platform::makeStore<TodayFeature>(TodayFeature::State{}); }
  // The loop goes first, so that view changes made by its queued work are already there when the
  // harness settles the widgets. Tests call this after each change to a shared value and before
  // reading the page.
  void settle() {
    loop.runUntilIdle();
    harness().settle();
  }
  // Delivers the event straight to `w`, without a hit test and before returning, so a test can
  // check the result on the next line. `buttons` is the state after the event, hence NoButton on a
  // release.
  static void sendMouse(QWidget& w, QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
    QMouseEvent event(type, local, w.mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
  }
};

// Plays whole gestures on a bar outside the page, with callbacks that just record, so the drag
// threshold, the reported distances and the click rule are seen without any layout reacting to
// them.
TEST_F(TodayViewTest, TheResizeBarDragsTapsAndHovers) {
  std::vector<double> moves;
  int ended = 0;
  int restored = 0;
  QWidget window;
  auto* bar = new ResizeBar({.isCollapsed = false,
                             .onResize = [&](double t) { moves.push_back(t); },
                             .onResizeEnded = [&] { ++ended; },
                             .onRestoreFromHidden = [&] { ++restored; }},
                            &window);
  harness().show(window, {40, 300});
  EXPECT_EQ(bar->accessibleName(), "Resize task pane");
  EXPECT_DOUBLE_EQ(bar->handleOpacity(), 0.5);
  const QPointF start(4, 150);
  sendMouse(*bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
  sendMouse(*bar, QEvent::MouseMove, start + QPointF(6, 0), Qt::LeftButton);  // under 10 points: nothing
  EXPECT_TRUE(moves.empty());
  sendMouse(*bar, QEvent::MouseMove, start + QPointF(30, 0), Qt::LeftButton);
  sendMouse(*bar, QEvent::MouseMove, start + QPointF(45, 0), Qt::LeftButton);
  EXPECT_TRUE(bar->isDragging());
  EXPECT_DOUBLE_EQ(bar->handleScale(), 1.15);
  sendMouse(*bar, QEvent::MouseButtonRelease, start + QPointF(45, 0), Qt::NoButton);
  // Two entries for three moves: the 6-point move stayed under the threshold and reported nothing.
  // The second value is 45, not 15, so a receiver must add it to the width at the start of the
  // drag rather than to the current one.
  EXPECT_THAT(moves, testing::ElementsAre(30, 45));  // from the drag's start, not the last move
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(bar->isDragging());
  // A click restores only while a pane is hidden.
  sendMouse(*bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
  sendMouse(*bar, QEvent::MouseButtonRelease, start, Qt::NoButton);
  EXPECT_EQ(restored, 0);
  // These props leave out the resize callbacks, so from here on the bar can report nothing but a
  // restore.
  bar->setProps({.isCollapsed = true, .onRestoreFromHidden = [&] { ++restored; }});
  EXPECT_FALSE(bar->lineVisible());
  EXPECT_DOUBLE_EQ(bar->handleOpacity(), 1.0);
  sendMouse(*bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
  sendMouse(*bar, QEvent::MouseButtonRelease, start, Qt::NoButton);
  EXPECT_EQ(restored, 1);
  // Hover: the resize cursor goes on the stack and comes off again.
  const int depth = Platform::UI::CursorStack::depth();
  // Enter and leave are sent by hand, so the result does not depend on where the real pointer is.
  QEnterEvent enter(start, start, bar->mapToGlobal(start));
  QApplication::sendEvent(bar, &enter);
  EXPECT_TRUE(bar->isHovering());
  EXPECT_EQ(Platform::UI::CursorStack::top(), Qt::SizeHorCursor);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(bar, &leave);
  EXPECT_FALSE(bar->isHovering());
  // Compares the depth, not the top cursor, so a leftover entry is noticed whatever cursor lies
  // beneath it.
  EXPECT_EQ(Platform::UI::CursorStack::depth(), depth);
}

// Moves the share across both limits and watches one planner's life. Hiding the task pane must
// leave the planner alone, while hiding the planner destroys it, and showing it again makes a new
// one.
TEST_F(TodayViewTest, ThePlannerIsMadeWhenItsPaneComesInAndDestroyedWhenItLeaves) {
  mountRealPlanner();
  Platform::Shared ratio(SharedKeys::taskListsWidth);
  Stage stage(store(), {1000, 700});
  settle();
  ASSERT_NE(stage.today->pane(), nullptr);
  // A QPointer turns null when its object is destroyed, which lets the loop below tell a destroyed
  // planner from a hidden one.
  QPointer<PlannerView> first = qobject_cast<PlannerView*>(stage.today->planner());
  ASSERT_NE(first, nullptr);
  // No share has been set yet, so these numbers also fix the starting value: 0.4 of 1000 is 400
  // for the pane and 600 for the planner, with the bar 4 points before the seam.
  EXPECT_EQ(stage.today->pane()->width(), 400);
  EXPECT_EQ(first->mapTo(stage.today, QPoint(0, 0)).x(), 400);
  EXPECT_EQ(first->width(), 600);
  EXPECT_EQ(stage.today->bar().geometry().left(), 396);
  // Something only this page's store holds: a page made later starts without it.
  PlannerView::Store firstStore = first->store();
  // The text works as a marker: it would still be there later if the page or its store were
  // reused.
  firstStore.send(Platform::BindingAction<PlannerFeature::State>::set<&PlannerFeature::State::plannerMeetingSearchText>(
      std::string("ann")));
  struct Row {
    double share;
    bool pane, planner;
    int made;
  };
  // The rows build on each other, so their order matters. 0.19 and 0.2 keep the first planner,
  // 0.81 removes it, 0.4 makes the second, and 350 points keeps that one. `made` is the running
  // total, not the number made in that row.
  for (const Row& row : std::vector<Row>{{0.19, false, true, 1},
                                         {0.2, true, true, 1},
                                         {0.81, true, false, 1},
                                         {0.4, true, true, 2},
                                         {350, true, true, 2}}) {
    SCOPED_TRACE(row.share);
    ratio.set(row.share);
    settle();
    EXPECT_EQ(stage.today->pane() != nullptr, row.pane);
    EXPECT_EQ(stage.today->planner() != nullptr, row.planner);
    EXPECT_EQ(stage.today->plannersMade(), row.made);
    EXPECT_EQ(stage.today->bar().isCollapsed(), !row.pane || !row.planner);
    // Once a second planner exists, the first stays null while a planner is shown, so the
    // comparison holds only up to that point.
    if (row.made == 1) {
      EXPECT_EQ(first.isNull(), !row.planner) << "destroyed when its pane left";
    }
  }
  auto* again = qobject_cast<PlannerView*>(stage.today->planner());
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(again->store().state().plannerMeetingSearchText, "") << "a new store";
  // A resize never remakes it.
  stage.window.resize(1200, 700);
  settle();
  EXPECT_EQ(stage.today->planner(), again);
  EXPECT_EQ(stage.today->plannersMade(), 2);
}

// A share of 0.3 would give the pane 270 of 900 points. With no planner mounted it gets all 900,
// yet the stored 0.3 must survive, so that it still applies when there is a planner to share with.
TEST_F(TodayViewTest, WithoutAPlannerThePaneTakesTheWidthAndTheShareStays) {
  Platform::Shared ratio(SharedKeys::taskListsWidth);
  ratio.set(0.3);
  Stage stage(store(), {900, 600});
  settle();
  ASSERT_NE(stage.today->pane(), nullptr);
  EXPECT_EQ(stage.today->pane()->width(), 900);
  EXPECT_EQ(ratio.value(), 0.3);
  EXPECT_FALSE(stage.today->bar().isVisible());
}

// The Deadlines card's glow is seen only while it pulses. At rest, and while the card is hidden,
// the glow is hidden and its gradient is not renewed, so a page left alone animates nothing.
TEST(DeadlineTasksSection, TheGlowIsHiddenAndStillWhenItDoesNotPulse) {
  // The glow's renewals run on this clock, which moves only when the test advances it. It has to
  // be in the defaults before the card is created, and the previous defaults go back at the end
  // because this test has no fixture.
  const auto clock = std::make_shared<Platform::TestClock>();
  const Platform::DependencyValues previous = Platform::DependencyValues::processDefault();
  auto values = previous;
  values.set<Platform::ContinuousClockKey>(clock);
  Platform::DependencyValues::setProcessDefault(values);
  const auto listOf = [](std::vector<std::string> ids) {
    std::vector<ZelCore::TaskDo> tasks;
    for (auto& id : ids) {
      ZelCore::TaskDo task = makeTask(std::move(id), "inbox");
      task.deadline = Platform::Date(800'000'000);
      tasks.push_back(std::move(task));
    }
    const Platform::IdentifiedArray<ZelCore::TaskDo> collection(std::move(tasks));
    ListedTasks::Records records;
    // The records are pointers into `collection`, so they are taken from it and not from the
    // vector it was built from. The list receives the collection together with them.
    for (const ZelCore::TaskDo& task : collection) records.push_back(&task);
    return ListedTasks(collection, std::move(records));
  };
  // Counts the gradient renewals over four simulated seconds. Flushing after each second lets the
  // work that came due run before the clock moves on; one jump of four seconds could merge several
  // steps.
  const auto renewedWhileTimePasses = [&](GradientGlowStrokeView& glow) {
    const int before = glow.renewals();
    for (int i = 0; i < 4; ++i) {
      clock->advance(std::chrono::seconds(1));
      harness().flush();
    }
    return glow.renewals() - before;
  };
  {
    QWidget window;
    auto* card = new DeadlineTasksSectionView({.tasks = listOf({"D1"})}, &window);
    card->setGeometry(0, 0, 400, 160);
    auto* glow = card->findChild<GradientGlowStrokeView*>();
    ASSERT_NE(glow, nullptr);
    harness().show(window, {400, 160});
    EXPECT_TRUE(card->isPulsing());  // on coming on screen
    // The pulse itself ends in real time, not on the test clock, so this waits on the event loop
    // for up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([card] { return !card->isPulsing(); }, 10000));
    EXPECT_FALSE(glow->isVisible());
    EXPECT_EQ(renewedWhileTimePasses(*glow), 0);

    // A new deadline pulses again; hiding the card mid-pulse ends the pulse at once.
    card->setProps({.tasks = listOf({"D1", "D2"})});
    ASSERT_TRUE(QTest::qWaitFor([glow] { return glow->isVisible(); }, 10000));
    EXPECT_GT(renewedWhileTimePasses(*glow), 0);  // the glow in sight glides as before
    card->hide();
    EXPECT_FALSE(card->isPulsing());
    EXPECT_EQ(card->glowOpacity(), 0);
    // Asked relative to the card, because isVisible() would be false for any child of a hidden
    // card. This way the glow's own hidden state is tested.
    EXPECT_FALSE(glow->isVisibleTo(card));
    EXPECT_EQ(renewedWhileTimePasses(*glow), 0);
  }
  // The window and its card are gone by now, since their block has closed, so they never see the
  // defaults change back.
  Platform::DependencyValues::setProcessDefault(previous);
}

// A group given the same tasks picked from a newer read of the collection keeps the newer list:
// the older one would hold the older read's whole collection for as long as the group lives.
TEST(ProjectTasksListGroup, EqualTasksFromANewerCollectionReplaceTheOlderOnes) {
  // Pairs the project with pointers to the records of the given collection, so the address of a
  // listed task tells which collection it came from.
  const auto listFrom = [](const Platform::IdentifiedArray<ZelCore::TaskDo>& collection) {
    ListedTasks::Records records;
    for (const ZelCore::TaskDo& task : collection) records.push_back(&task);
    return ProjectTasksList{"P1", makeProject("P1", "A1"), ListedTasks(collection, std::move(records))};
  };
  const std::vector<ZelCore::TaskDo> tasks{makeTask("T1", "P1"), makeTask("T2", "P1")};
  const Platform::IdentifiedArray<ZelCore::TaskDo> older(tasks);
  // A second array built from the same vector: its records are equal in value but live at other
  // addresses.
  const Platform::IdentifiedArray<ZelCore::TaskDo> newer(tasks);  // the same records, read again
  ProjectTasksListView group({.tasksList = listFrom(older)});
  group.setProps({.tasksList = listFrom(newer)});
  ASSERT_EQ(group.tasksList().tasks.size(), 2u);
  // Compares addresses on purpose. The tasks are equal in both lists, so a comparison by value
  // would pass even if the group had kept the older one.
  EXPECT_EQ(&group.tasksList().tasks[0], newer.find("T1"));
  EXPECT_EQ(&group.tasksList().tasks[1], newer.find("T2"));
}

// Opens the page on a workspace without tasks, fills it while it is on screen, then moves through
// the sidebar's pages, so each expectation covers a live update and not just a first build.
TEST_F(TodayViewTest, TheListsShowTheCardTheGroupsOrTheStar) {
  Stage empty(store(), {600, 500});
  settle();
  // The pane wraps its lists in a scroll view, so two steps lead down to them. The pointer is used
  // again after the load, which must update this same view.
  auto* lists = dynamic_cast<DayTasksView*>(dynamic_cast<Platform::UI::ScrollView*>(empty.today->pane()->content())->content());
  ASSERT_NE(lists, nullptr);
  EXPECT_TRUE(lists->showsEmptyState());
  EXPECT_EQ(empty.today->pane()->shownTitle(), "Today");

  loadFixture(40);
  settle();
  EXPECT_FALSE(lists->showsEmptyState());
  EXPECT_GT(lists->sections().deadlineTasks.size(), 0u);
  // The inbox group comes before the groups of the projects.
  EXPECT_EQ(lists->groups().ids().front(), "inbox");
  for (const ZelCore::TaskDo& task : lists->sections().deadlineTasks) {
    EXPECT_TRUE(task.deadline.has_value());
  }
  // The pane follows the sidebar: a project page, and back to the lists.
  Platform::Shared page(SharedKeys::selectedPage);
  // "budget" is the id and "Quarterly budget" the fixture's title for it, so the header has to
  // look the project up.
  page.set(Panel::project("budget"));
  settle();
  EXPECT_EQ(empty.today->pane()->shownTitle(), "Quarterly budget");
  EXPECT_TRUE(empty.today->pane()->showsEditButton());
  page.set(Panel::Kind::planner);
  settle();
  EXPECT_EQ(empty.today->pane()->shownTitle(), "Today");
  // The planner page names no list, so the pane returns to the lists and writes today over the
  // value set just above. This is the pair of rules from the TodayPaneRules test, now run through
  // the real page.
  EXPECT_EQ(page.value(), Panel(Panel::Kind::today));
}

// The looks and text scales every snapshot of the page is taken in.
struct Shot {
  // The tests write this to the shared font factor before they build the Stage.
  double scale;
  Appearance appearance;
  const char* suffix;
};
// The suffix becomes part of the file name, so it must be unique, or one picture would overwrite
// another. Dark is taken at scale 1.0 alone.
const std::vector<Shot> snapshotShots = {
    {1.0, Appearance::light, "light-1.0"}, {1.0, Appearance::dark, "dark-1.0"}, {1.4, Appearance::light, "light-1.4"}};

// The Deadlines card pulses on the wall clock each time it comes on screen: a snapshot waits for
// the pulse to end, so the card shows at rest in every run.
QString snapshotAtRest(QWidget& window, const std::string& name) {
  // A window without such a card passes straight through. If a card is still pulsing after ten
  // seconds, the test is marked as failed under the snapshot's name, but the picture is still
  // taken.
  for (const auto* card : window.findChildren<DeadlineTasksSectionView*>()) {
    EXPECT_TRUE(QTest::qWaitFor([card] { return !card->isPulsing(); }, 10000)) << name;
  }
  return harness().snapshot(window, name);
}

// Snapshots go to the folder VORNA_SNAPSHOTS names, else beside the test program.
void writeSnapshotsBesideTheProgram() {
  // A variable that is set but empty counts as not set. The snapshot tests call this before they
  // take their first picture.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/today").toLocal8Bit());
  }
}

TEST_F(TodayViewTest, SnapshotsInLightAndDarkAtBothTextScales) {
  writeSnapshotsBesideTheProgram();
  loadFixture();
  Platform::Shared factor(ZelCore::fontFactor);
  Platform::Shared page(SharedKeys::selectedPage);
  // Each shot gets a new Stage, opened on the lists and then moved to the project page, so the
  // second picture shows a page that was switched and not freshly opened.
  for (const Shot& shot : snapshotShots) {
    factor.set(shot.scale);
    page.set(Panel::Kind::today);
    Stage stage(store(), {1100, 760}, shot.appearance);
    settle();
    // Checks that a file was written; the picture is not compared with an earlier one.
    EXPECT_TRUE(QFile::exists(snapshotAtRest(stage.window, std::string("today-planner-hidden-") + shot.suffix)));
    page.set(Panel::project("launch"));
    settle();
    EXPECT_TRUE(QFile::exists(snapshotAtRest(stage.window, std::string("today-project-page-") + shot.suffix)));
  }
  // The last shot leaves the shared scale at 1.4, so it is put back before the test ends.
  factor.set(1.0);
}

// With the test view in the planner's place: the split at 0.4, then the pane hidden.
TEST_F(TodayViewTest, SnapshotsOfTheSplitAndTheHiddenPaneInLightAndDarkAtBothTextScales) {
  writeSnapshotsBesideTheProgram();
  loadFixture();
  Platform::Shared factor(ZelCore::fontFactor);
  Platform::Shared page(SharedKeys::selectedPage);
  mountTestPlanner();
  page.set(Panel::Kind::today);
  Platform::Shared ratio(SharedKeys::taskListsWidth);
  for (const Shot& shot : snapshotShots) {
    factor.set(shot.scale);
    // Set again for each shot, because the previous one ended at 0.19 with the pane hidden.
    ratio.set(0.4);
    Stage split(store(), {1100, 760}, shot.appearance);
    settle();
    EXPECT_TRUE(QFile::exists(snapshotAtRest(split.window, std::string("today-split-0.4-") + shot.suffix)));
    ratio.set(0.19);
    settle();
    EXPECT_TRUE(QFile::exists(snapshotAtRest(split.window, std::string("today-pane-hidden-") + shot.suffix)));
  }
  factor.set(1.0);
}

// With the planner dragged shut the bar stays at the trailing edge over the lists, its grip drawn
// and the resize pointer on it; the lists take the whole width.
TEST_F(TodayViewTest, ThePlannerShutLeavesAGripOverTheListsAndTheRowsTakeTheWidth) {
  writeSnapshotsBesideTheProgram();
  loadFixture();
  mountTestPlanner();
  Platform::Shared(SharedKeys::selectedPage).set(Panel::Kind::today);
  Platform::Shared ratio(SharedKeys::taskListsWidth);
  // Starts with both panes showing and shuts the planner afterwards, so the rows have to grow from
  // the narrow width to the full one. Opening at 0.81 would not test that.
  ratio.set(0.4);
  Stage stage(store(), {1100, 760});
  settle();
  ratio.set(0.81);
  settle();
  snapshotAtRest(stage.window, "today-planner-shut-light-1.0");
  // Four points in from the trailing edge is the middle of the bar, whose left edge sits 8 points
  // before the end of the page; 380 is half the window's height.
  const QPoint grip(1100 - 4, 380);
  // childAt() returns the topmost widget at the point, so this also tests the stacking of the bar
  // above the lists.
  QWidget* under = stage.window.childAt(grip);
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(under->accessibleName(), "Resize task pane") << "the bar is on top at the trailing edge";
  const QImage image = stage.window.grab().toImage();
  // A reference colour from the same height, 30 points in from the edge and so clear of the
  // 8-point strip that holds the bar.
  const QColor ground = image.pixelColor(1100 - 30, 380);
  EXPECT_NE(image.pixelColor(grip), ground) << "the grip is drawn";
  // The Deadlines card's rows reach across the card, as wide as the pane now is.
  QWidget& deadlines = Platform::UI::Testing::Harness::find(stage.window, "Deadlines");
  const auto* rows = deadlines.findChild<TodayTaskRows::List*>();
  ASSERT_NE(rows, nullptr);
  // Leaves 60 points for the card's insets. Rows still at the width of the 0.4 split, where the
  // whole pane had 440 points, would fall far short of a card that spans the page.
  EXPECT_GT(rows->width(), deadlines.width() - 60) << "rows " << rows->width() << " wide in a card " << deadlines.width() << " wide";
}

// The page as it opens on the sample workspace: the planner in week, month and, narrow, day layout.
TEST_F(TodayViewTest, SnapshotsOfThePageWithThePlannerInLightAndDarkAtBothTextScales) {
  writeSnapshotsBesideTheProgram();
  loadFixture(60);
  loadEvents();
  mountRealPlanner();
  Platform::Shared factor(ZelCore::fontFactor);
  Platform::Shared(SharedKeys::selectedPage).set(Panel::Kind::today);
  Platform::Shared ratio(SharedKeys::taskListsWidth);
  Platform::Shared layout(SharedKeys::plannerLayout);
  // `layout` is what the shared setting asks for and `shown` is what the planner displays. They
  // differ in the narrow row: 0.62 of 1200 gives the lists 744 points and leaves the planner 456,
  // so a week is shown as a day. At 0.35 the planner has 780.
  struct Page {
    const char* name;
    PlannerLayout layout;
    double share;
    PlannerLayout shown;
  };
  for (const Shot& shot : snapshotShots) {
    factor.set(shot.scale);
    // The previous shot ended on the narrow row, so layout and share are reset before the new
    // Stage opens.
    layout.set(PlannerLayout::week);
    ratio.set(0.35);
    Stage stage(store(), {1200, 760}, shot.appearance);
    for (const Page& page : std::vector<Page>{{"week", PlannerLayout::week, 0.35, PlannerLayout::week},
                                              {"month", PlannerLayout::month, 0.35, PlannerLayout::month},
                                              {"narrow-day", PlannerLayout::week, 0.62, PlannerLayout::day}}) {
      SCOPED_TRACE(page.name);
      layout.set(page.layout);
      ratio.set(page.share);
      settle();
      // The grids take in the shared events after a short wait on the clock.
      loop.advance(*clock, std::chrono::milliseconds(500));
      settle();
      auto* planner = qobject_cast<PlannerView*>(stage.today->planner());
      ASSERT_NE(planner, nullptr);
      // Checked before the picture, so a snapshot named for one layout cannot quietly show
      // another.
      EXPECT_EQ(planner->shownLayout(), page.shown);
      EXPECT_TRUE(QFile::exists(snapshotAtRest(
          stage.window, std::string("today-planner-") + page.name + "-" + shot.suffix)));
    }
  }
  factor.set(1.0);
}

}  // namespace
}  // namespace Vorna::Testing
