/*
 * Runs the real week controller in a window, with a clock the tests move by hand and task
 * deletions that are only recorded. A typical test calls make(), writes shared data or calls the
 * controller as its views would, advances the clock, then reads records, scroll position or shared
 * selection. Time has to be advanced before checking anything that is debounced, coalesced or
 * asynchronous. Sync counts are compared with a value taken after start-up, because starting may
 * sync as well. Snapshots compare the drawn result.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabaseClient.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayStripView.hpp"
#include "app/Sources/Planner/MacPlanner/HourSidebarView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/MacPlanner/MacPlannerTestSupport.hpp"
#include "core/Sources/DesignSystem/FloatingClearance.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna::Testing {
namespace weekviewcontroller_test {

using Platform::Date;
using namespace std::chrono_literals;

struct RecordingDelegate final : WeekViewControllerDelegate {
  std::vector<Platform::DateInterval> ranges;
  void didChangeSelectedEvents(WeekViewController&, const std::vector<CalendarEvent>&) override {}
  void didChangeVisibleRange(WeekViewController&, const Platform::DateInterval& interval) override {
    ranges.push_back(interval);
  }
};

// Sets the process-wide zone, date and task client before a controller exists, so that one made
// later finds them in place. Tests may call make() more than once; each call replaces controller
// and window.
struct ControllerStage : Platform::FeatureTest {
  // The day is 1440 points high, 60 an hour, so 600 points show ten hours.
  static constexpr int viewport = 600;  // hours visible
  Platform::Calendar cal = calendarIn("Europe/Berlin");
  // Ten minutes before midnight, so centring the current time would scroll past the end of the day
  // and the limit is put to the test.
  Date now = wallTime(cal, 2025, 10, 1, 23, 50);  // a Wednesday
  std::shared_ptr<WeekViewController> controller;
  std::unique_ptr<QWidget> window;
  std::vector<std::string> deletedTasks;
  std::vector<std::vector<std::string>> deletedTogether;  // one entry per call: one undo step each
  std::vector<std::string> updatedTasks;

  ControllerStage() {
    Platform::TimeZone::setProcessDefault(zone("Europe/Berlin"));
    auto values = Platform::DependencyValues::processDefault();
    // Reads the member at each call, so a test that assigns a new time changes what the controller
    // sees.
    values.set<Platform::DateKey>(Platform::DateGenerator([this] { return now; }));
    TaskDatabaseClient tasks = TaskDatabaseClient::testValue();
    tasks.deleteTask = [this](std::string id) -> Platform::Async<void> {
      deletedTasks.push_back(id);
      co_return;
    };
    // Keeps the ids of each call together as well as in the flat list; deleting two tasks in one
    // call can thus be told from two calls with one task each.
    tasks.deleteTasks = [this](std::vector<std::string> ids) -> Platform::Async<void> {
      // The ids are copied here before the next line moves them away; the other way round the flat
      // list would get nothing.
      deletedTasks.insert(deletedTasks.end(), ids.begin(), ids.end());
      deletedTogether.push_back(std::move(ids));
      co_return;
    };
    tasks.updateTask = [this](ZelCore::TaskDo task) -> Platform::Async<void> {
      updatedTasks.push_back(task.id);
      co_return;
    };
    values.set<TaskDatabaseKey>(tasks);
    // The values above were changed on a copy, so they take effect only once it is set as the
    // default.
    Platform::DependencyValues::setProcessDefault(values);
    Platform::IdentifiedArray<ZelCore::UserCalendar> calendars;
    // The id matches the calendar that event() gives its events.
    calendars.append(ZelCore::UserCalendar(ZelCore::AccessRole::owner, "3366FF", "work", "Work",
                                           ZelCore::CalendarSource::appleCalendar()));
    Platform::Shared(SharedKeys::allCalendars).set(calendars);
    Platform::Shared(SharedKeys::displayStartDate).set(now);
    Platform::Shared(SharedKeys::displayEndDate).set(now);
  }
  ~ControllerStage() override {
    // The controller's root view is a child of the window, so Qt deletes it here, before the
    // controller is released.
    window.reset();
    controller.reset();
    // The zone is process-wide and would otherwise carry over into later tests.
    Platform::TimeZone::setProcessDefault(std::nullopt);
  }

  // Builds the controller and shows its view at a size that leaves exactly 700 by 600 points for
  // the hours grid. Seven days are then 100 points wide each, and a single day takes all 700.
  void make(int days = 7, ZelCore::Appearance appearance = ZelCore::Appearance::light, double bottomInset = 0) {
    controller = WeekViewController::make(
        {.calendar = cal, .timeZone = cal.timeZone(), .locale = Platform::Locale("en_US"),
         .baseDate = WeekViewController::defaultBaseDate(cal, now), .bottomInset = bottomInset});
    controller->visibleDaysCount = days;
    window = std::make_unique<QWidget>();
    Theme::setAppearance(*window, appearance);
    QWidget* root = controller->view();
    root->setParent(window.get());
    // 48 points beside the grid and 64 above it are taken by the other parts of the view, which
    // makes 748 by 664 in all.
    const QSize size(48 + 700, 44 + 20 + viewport);  // the empty strip is 20 high
    root->setGeometry(QRect(QPoint(0, 0), size));
    harness().show(*window, size);
    // Runs the work that creation and showing have queued without a delay.
    advance(0ms);
  }
  // Runs what falls due within d, lets the harness flush, then runs once more without moving the
  // clock, since the flush can queue further work. Tests therefore see the state after both
  // rounds.
  void advance(std::chrono::milliseconds d) {
    loop.advance(*clock, d);
    harness().flush();
    loop.advance(*clock, 0ms);
  }
  Platform::UI::ScrollModel& scroll() const { return controller->scrollModel(); }
  ZelCore::Event event(std::string id, Date start, Date end, bool allDay = false) const {
    ZelCore::Event e;
    e.id = std::move(id);
    e.eventID = "p-" + e.id;
    e.title = e.id;
    e.calendarID = "work";
    e.color = "FF8800";
    e.startDate = start;
    e.endDate = end;
    e.isAllDay = allDay;
    return e;
  }
  // Days are in October 2025, so at(1, 9) is nine o'clock on the Wednesday that now falls on.
  Date at(int day, int hour) const { return wallTime(cal, 2025, 10, day, hour); }
  // Rounds to the nearest column, so an origin slightly off a column edge still names the expected
  // day.
  std::int64_t leftColumn() const { return WeekScrollMath::currentColumn(scroll().origin().x(), controller->constants().dayWidth); }
};

TEST_F(ControllerStage, OpensOnTheWeekAtTheCurrentTimeWithNoBandAboveTheHours) {
  make();
  EXPECT_EQ(controller->constants().allDayHeight, 0);
  EXPECT_DOUBLE_EQ(controller->constants().dayWidth, 100);
  EXPECT_DOUBLE_EQ(scroll().contentSize().height(), 1440);
  EXPECT_DOUBLE_EQ(scroll().viewportSize().height(), viewport);
  // 23:50 is at 1430 points, and centring it in 600 would ask for 1130. The last offset that still
  // fills the viewport is 1440 - 600 = 840.
  EXPECT_DOUBLE_EQ(scroll().origin().y(), 840);  // 23:50 centred, limited to the last hour
  // The left edge is the Sunday of today's week, 28 September 2025; the grid starts on a Sunday.
  EXPECT_EQ(controller->dateForDayIndex(leftColumn()), wallTime(cal, 2025, 9, 28));
  // With a Sunday in column 0, every seventh column starts a week.
  EXPECT_EQ(cal.component(Platform::Calendar::Component::weekday, controller->baseDate()), 1);
  // The empty strip keeps its 20 points outside the scrolled content, which is why allDayHeight
  // above is 0.
  EXPECT_DOUBLE_EQ(controller->allDayHeightConstraint(), 20);
  harness().snapshot(*window, "week_view_controller_week_light");
}

TEST_F(ControllerStage, SharedEventsBecomeRecordsInOneCoalescedSync) {
  make();
  const int before = controller->storeSyncCount();
  Platform::IdentifiedArray<ZelCore::Event> events;
  events.append(event("standup", at(1, 9), at(1, 10)));
  events.append(event("holiday", at(2, 0), at(3, 0), true));
  Platform::Shared(SharedKeys::allEvents).set(events);
  // Five explicit requests on top of the shared change must still end in a single sync.
  for (int i = 0; i < 5; ++i) controller->scheduleStoreSync();
  advance(500ms);
  EXPECT_EQ(controller->storeSyncCount(), before + 1);
  ASSERT_EQ(controller->timedEvents().size(), 1u);
  EXPECT_EQ(controller->timedEvents()[0].title, "standup");
  ASSERT_EQ(controller->allDayEvents().size(), 1u);
  // Records carry generated ids, and this map leads back to the event's own id.
  EXPECT_EQ(controller->internalIdToExternalId().at(controller->timedEvents()[0].id), "standup");
  ASSERT_EQ(controller->canvas()->timedEvents().size(), 1u) << "the canvas window holds the visible week's items";
}

// Events that arrive (the first ones of a start, a provider's refresh) reach the grid once their
// observer's debounce has passed, not a scroll's coalescing delay later.
TEST_F(ControllerStage, ArrivingEventsReachTheGridAfterTheObserversDebounceAlone) {
  make();
  // Lets the syncs of the start finish, so the count taken next moves only for the change below.
  advance(500ms);
  const int before = controller->storeSyncCount();
  Platform::IdentifiedArray<ZelCore::Event> events;
  events.append(event("standup", at(1, 9), at(1, 10)));
  Platform::Shared(SharedKeys::allEvents).set(events);
  // The debounce in whole milliseconds plus 10, so the timer is surely due but a further delay on
  // top would be noticed.
  advance(std::chrono::milliseconds(static_cast<int>(WeekViewController::sharedDataDebounceSeconds * 1000) + 10));
  EXPECT_EQ(controller->storeSyncCount(), before + 1);
  ASSERT_EQ(controller->timedEvents().size(), 1u);
  advance(500ms);
  EXPECT_EQ(controller->storeSyncCount(), before + 1) << "no second sync for the same change";
}

// A change after a quiet spell (the first events of a start) reaches the grid without waiting;
// the further changes of a burst are gathered into one sync after the last.
TEST_F(ControllerStage, AChangeAfterAQuietSpellReachesTheGridAtOnceAndABurstIsGathered) {
  make();
  advance(500ms);
  const int before = controller->storeSyncCount();
  Platform::IdentifiedArray<ZelCore::Event> events;
  events.append(event("standup", at(1, 9), at(1, 10)));
  Platform::Shared(SharedKeys::allEvents).set(events);
  // Far shorter than the debounce, so only a sync that does not wait for it can have run by now.
  advance(1ms);
  EXPECT_EQ(controller->storeSyncCount(), before + 1);
  ASSERT_EQ(controller->timedEvents().size(), 1u);
  // Each change sets the whole list again, so one sync after the last carries all of them: the
  // first event and three more make four.
  for (int i = 0; i < 3; ++i) {
    events.append(event("burst-" + std::to_string(i), at(2, 9 + i), at(2, 10 + i)));
    Platform::Shared(SharedKeys::allEvents).set(events);
    advance(20ms);
  }
  EXPECT_EQ(controller->storeSyncCount(), before + 1) << "the burst is still gathering";
  advance(std::chrono::milliseconds(static_cast<int>(WeekViewController::sharedDataDebounceSeconds * 1000) + 10));
  EXPECT_EQ(controller->storeSyncCount(), before + 2);
  EXPECT_EQ(controller->timedEvents().size(), 4u);
}

TEST_F(ControllerStage, ChangesDuringALiveScrollWaitForItsEnd) {
  make();
  advance(500ms);
  const int before = controller->storeSyncCount();
  // False stands for a plain wheel burst without gesture phases; true, used in the next test, for
  // a gesture that snaps at its end.
  controller->willStartLiveScroll(false);
  Platform::IdentifiedArray<ZelCore::Event> events;
  events.append(event("late", at(2, 9), at(2, 10)));
  Platform::Shared(SharedKeys::allEvents).set(events);
  // Longer than the 500 ms in which the tests above see their syncs, so it is the scroll that
  // holds this one back.
  advance(600ms);
  EXPECT_EQ(controller->storeSyncCount(), before) << "no sync while the scroll runs";
  controller->didEndLiveScroll(false);
  advance(400ms);
  EXPECT_EQ(controller->storeSyncCount(), before + 1) << "the change is not lost";
  ASSERT_EQ(controller->timedEvents().size(), 1u);
}

TEST_F(ControllerStage, AWheelBurstSettlesWhereItStoppedAndAGestureSnaps) {
  make();
  const double start = scroll().origin().x();
  controller->willStartLiveScroll(false);
  // 30 points are 0.3 of a column; a snap would return to the start, so staying here proves that
  // none ran.
  scroll().setOrigin(QPointF(start + 30, scroll().origin().y()));
  controller->didEndLiveScroll(false);
  advance(300ms);
  EXPECT_DOUBLE_EQ(scroll().origin().x(), start + 30) << "an unphased burst is not snapped back";
  EXPECT_FALSE(controller->isLiveScrolling());

  controller->willStartLiveScroll(true);
  // The gesture begins at start + 30 and so has moved 110 points, 1.1 columns. The origin then
  // stands 1.4 columns past a column edge, and the nearest edge is start + 100.
  scroll().setOrigin(QPointF(start + 140, scroll().origin().y()));
  controller->didEndLiveScroll(true);
  // Lets the animated snap finish before the position is read.
  harness().settle();
  advance(300ms);
  EXPECT_DOUBLE_EQ(scroll().origin().x(), start + 100) << "1.1 columns from the start: the nearest column";
}

// The depth counts moves that are still running. The second move replaces the first, and the count
// must come back to 0, so a replaced move has to give back its share too.
TEST_F(ControllerStage, OverlappingNavigationsEndOnTheLastTarget) {
  make();
  const double x = scroll().origin().x();
  controller->navigateHorizontally(x + 700, true);
  controller->navigateHorizontally(x + 1400, true);
  EXPECT_GE(controller->programmaticHorizontalNavigationDepth(), 1);  // a replaced move ends at once
  advance(700ms);
  harness().settle();
  EXPECT_EQ(controller->programmaticHorizontalNavigationDepth(), 0);
  EXPECT_DOUBLE_EQ(scroll().origin().x(), x + 1400);
  // Without animation the move is done at once, so no time is advanced, and a target left of the
  // grid stops at 0.
  controller->navigateHorizontally(-500, false);
  EXPECT_DOUBLE_EQ(scroll().origin().x(), 0);
}

TEST_F(ControllerStage, ClicksWriteTheSharedSelectionAndCopyKeepsAForeignClipboard) {
  make();
  Platform::IdentifiedArray<ZelCore::Event> events;
  events.append(event("a", at(1, 9), at(1, 10)));
  Platform::Shared(SharedKeys::allEvents).set(events);
  advance(500ms);
  const Platform::UUID record = controller->externalEventIDToInternalId().at("a");
  controller->canvasDidSelect(record, false);
  // The shared selection holds the event's own id, while the canvas works with record ids.
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedEvents).value(), std::vector<std::string>{"a"});
  // The click reaches the canvas by way of the shared value, and this round lets the change
  // arrive.
  advance(0ms);
  EXPECT_TRUE(controller->canvas()->selectedEventIds().contains(record));

  // The clipboard belongs to the whole system, so copying with nothing selected must leave its
  // text alone.
  QGuiApplication::clipboard()->setText("from elsewhere");
  controller->canvasDidSelectDay(3, false);  // clears the selection
  controller->copySelection();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "from elsewhere");
  // The highlight alone is enough to copy, and the text is a JSON array of event ids.
  controller->canvasDidHighlight(record, true);
  controller->copySelection();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), R"(["a"])");
}

TEST_F(ControllerStage, AllDayEditsGoOnlyToTheCallbacks) {
  make();
  Platform::IdentifiedArray<ZelCore::Event> events;
  events.append(event("trip", at(1, 0), at(4, 0), true));
  Platform::Shared(SharedKeys::allEvents).set(events);
  advance(500ms);
  const Platform::UUID record = controller->externalEventIDToInternalId().at("trip");
  // No callback is set yet, so these three edits must neither fail nor alter the shared events.
  controller->allDayStripDidMove(record, 2);
  controller->allDayStripDidRequestDelete(record);
  controller->allDayStripDidRequestNewEvent(3);
  EXPECT_EQ(Platform::Shared(SharedKeys::allEvents).value(), events) << "nothing changes without a callback";
  std::vector<std::string> calls;
  controller->onAllDayMove = [&](const std::string& id, std::int64_t days) { calls.push_back(id + " " + std::to_string(days)); };
  controller->allDayStripDidMove(record, 2);
  controller->allDayStripDidMove(Platform::UUID(), 2);  // an overlay bar: no event
  EXPECT_EQ(calls, std::vector<std::string>{"trip 2"});
}

// With tasks highlighted, the delete takes t1 and t2 and leaves the selected t3 both stored and
// selected.
TEST_F(ControllerStage, DeleteRemovesTheHighlightedTasksAtTheStoreAndEmptiesTheHighlight) {
  make();
  Platform::Shared(SharedKeys::highlightedTasks).set({"t1", "t2"});
  Platform::Shared(SharedKeys::selectedTask).set("t3");
  controller->deleteSelection();
  // The store's delete is asynchronous, so it needs a turn of the loop before its calls can be
  // checked.
  advance(0ms);
  EXPECT_EQ(deletedTasks, (std::vector<std::string>{"t1", "t2"}));
  EXPECT_EQ(deletedTogether, (std::vector<std::vector<std::string>>{{"t1", "t2"}})) << "one call, so one undo step";
  EXPECT_TRUE(Platform::Shared(SharedKeys::highlightedTasks).value().empty());
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), "t3");
}

// What floats over the grid's bottom (the tray's New Task button) covers no hour label: every
// label drawn lies above the band the grid leaves free, at the first scroll and at the end.
TEST_F(ControllerStage, NoHourLabelLiesInTheBandLeftFreeAtTheBottom) {
  constexpr double band = ZelCore::FloatingClearance::bottom;
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    make(7, appearance, band);
    const QWidget* root = controller->view();
    const HourSidebarView* hours = controller->sidebar();
    const double freeTop = root->height() - band;
    // The list is evaluated once, before the loop moves anything, so its first value is the offset
    // the grid opened with. The last one asks for the end of the day.
    for (const double y : {scroll().origin().y(), 5 * 60.0, 1440.0}) {
      scroll().setOrigin(QPointF(scroll().origin().x(), y));
      advance(0ms);
      int drawn = 0;
      for (int hour = 0; hour < 24; ++hour) {
        // Label positions are relative to the scrolled day. Adding the sidebar's place and taking
        // off the scroll offset puts them in the root view's coordinates, where freeTop is
        // measured.
        const QRectF label = hours->labelRect(hour).translated(0, hours->y() - scroll().origin().y());
        // Labels scrolled out of the sidebar are not drawn and cannot lie in the band.
        if (!label.intersects(QRectF(hours->geometry()))) continue;
        ++drawn;
        EXPECT_LE(label.bottom(), freeTop) << "hour " << hour << " at scroll " << scroll().origin().y();
      }
      // Without this the loop would also pass if no label were drawn at all.
      EXPECT_GT(drawn, 0);
    }
    EXPECT_GE(scroll().origin().y() + scroll().viewportSize().height(), 1440) << "the last hour can be scrolled clear";
    harness().snapshot(*window, appearance == ZelCore::Appearance::light ? "week_view_controller_bottom_band_light"
                                                                         : "week_view_controller_bottom_band_dark");
  }
}

// With one visible day the left edge is today itself and not the Sunday of its week.
TEST_F(ControllerStage, DayLayoutInDarkShowsToday) {
  make(1, ZelCore::Appearance::dark);
  EXPECT_DOUBLE_EQ(controller->constants().dayWidth, 700);
  EXPECT_EQ(controller->dateForDayIndex(leftColumn()), wallTime(cal, 2025, 10, 1));
  harness().snapshot(*window, "week_view_controller_day_dark");
}


// The sample week: overlapping meetings, one over midnight, all-day items of one and three days, a
// declined invitation, a birthday, focus time and out of office; then the same with another
// person's busy times in inspection mode.
TEST_F(ControllerStage, SampleWeekInLightAndDarkAndUnderAnInspectedOverlay) {
  // The week begins in September, which at() cannot express.
  const auto sep = [this](int d, int h) { return wallTime(cal, 2025, 9, d, h); };
  Platform::IdentifiedArray<ZelCore::Event> events;
  events.append(event("Design review", sep(29, 10), sep(29, 11)));
  events.append(event("Planning", sep(29, 10), sep(29, 12)));
  // Runs from 22:00 to 01:00 across two columns, yet counts as one timed record below.
  events.append(event("Night deploy", sep(30, 22), at(1, 1)));
  auto declined = event("Vendor call", at(1, 14), at(1, 15));
  declined.attendees = {ZelCore::Participant(std::nullopt, std::nullopt, "", "me@example.org", true,
                                             ZelCore::ResponseStatus::declined)};
  events.append(declined);
  auto focus = event("Focus", wallTime(cal, 2025, 10, 2, 9), wallTime(cal, 2025, 10, 2, 11));
  focus.type = ZelCore::EventType::focusTime;
  events.append(focus);
  auto away = event("Out of office", wallTime(cal, 2025, 10, 3, 13), wallTime(cal, 2025, 10, 3, 17));
  away.type = ZelCore::EventType::outOfOffice;
  events.append(away);
  events.append(event("Offsite", at(1, 0), wallTime(cal, 2025, 10, 4), true));
  auto birthday = event("Ana's birthday", wallTime(cal, 2025, 10, 2), wallTime(cal, 2025, 10, 3), true);
  birthday.type = ZelCore::EventType::birthday;
  events.append(birthday);
  Platform::Shared(SharedKeys::allEvents).set(events);
  // Set before make(), so each controller opens at 15:00 instead of shortly before midnight.
  now = wallTime(cal, 2025, 10, 1, 15, 0);
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    make(7, appearance);
    advance(500ms);
    // Puts 08:00 at the top: eight hours of 60 points.
    scroll().setOrigin(QPointF(scroll().origin().x(), 8 * 60));
    advance(100ms);
    // The six timed events include the declined one; the offsite and the birthday are the two
    // all-day records.
    EXPECT_EQ(controller->timedEvents().size(), 6u);
    EXPECT_EQ(controller->allDayEvents().size(), 2u);
    harness().snapshot(*window, appearance == ZelCore::Appearance::light ? "week_view_controller_sample_light"
                                                                         : "week_view_controller_sample_dark");
  }
  PlannerAvailabilityOverlayState overlay;
  PlannerAvailabilityOverlayEntry entry;
  entry.interactionMode = PlannerOverlayInteractionMode::inspection;
  entry.participants.push_back({"kai@example.org", "Kai", "#34C759", {event("kai-1", sep(29, 13), sep(29, 15)),
                                                                      event("kai-2", at(1, 9), at(1, 10))}});
  overlay.plannerToolbar = entry;
  // Applies to the last controller made, the dark one, so no new window is needed.
  Platform::Shared(SharedKeys::plannerAvailabilityOverlay).set(overlay);
  advance(200ms);
  EXPECT_TRUE(controller->isInspectionModeActive());
  EXPECT_TRUE(controller->canvas()->isInspectionModeActive());
  // Six events and two busy times. Overlay items join the same list as the user's own events.
  EXPECT_EQ(controller->timedEvents().size(), 8u);
  // The first record is one of the user's own events, so it is inspection mode that stops the
  // selection and not the item.
  controller->canvasDidSelect(controller->timedEvents()[0].id, false);
  EXPECT_TRUE(Platform::Shared(SharedKeys::selectedEvents).value().empty()) << "inspection mode ignores selection";
  harness().snapshot(*window, "week_view_controller_inspection_dark");
}

TEST_F(ControllerStage, UpAndDownScrollAnHourAndLeftAndRightAreLeftToThePlanner) {
  make();
  const QPointF start = scroll().origin();  // 840: the last hour at the bottom
  struct Press {
    Qt::Key key;
    double y;
    bool accepted;
  };
  // Each press continues from where the one before ended, 60 points at a time. The third Down is
  // already at the limit of 840: it moves nothing but is still accepted, while Left and Right stay
  // unaccepted so that a parent can handle them.
  for (const Press press : {Press{Qt::Key_Up, 780, true}, Press{Qt::Key_Up, 720, true}, Press{Qt::Key_Down, 780, true},
                            Press{Qt::Key_Down, 840, true}, Press{Qt::Key_Down, 840, true}, Press{Qt::Key_Left, 840, false},
                            Press{Qt::Key_Right, 840, false}}) {
    SCOPED_TRACE(press.key);
    QKeyEvent key(QEvent::KeyPress, press.key, Qt::NoModifier);
    // Delivered synchronously, so the scroll position can be read without advancing the clock.
    QCoreApplication::sendEvent(controller->canvas(), &key);
    EXPECT_DOUBLE_EQ(scroll().origin().y(), press.y);
    EXPECT_DOUBLE_EQ(scroll().origin().x(), start.x()) << "days move only through the planner's buttons";
    EXPECT_EQ(key.isAccepted(), press.accepted);
  }
}

// An overlay change while a store sync maps an older overlay: the sync's records would drop the
// new overlay's items unless the current overlay is merged again when the sync applies.
TEST_F(ControllerStage, AnOverlayChangedDuringAStoreSyncSurvivesItsApply) {
  Platform::IdentifiedArray<ZelCore::Event> events;
  events.append(event("standup", at(1, 9), at(1, 10)));
  Platform::Shared(SharedKeys::allEvents).set(events);
  make();
  advance(500ms);
  ASSERT_EQ(controller->timedEvents().size(), 1u);
  // The test takes the controller's steps by hand, to place the overlay change exactly between the
  // start of the sync and its apply.
  controller->handleSharedDataChange();
  controller->startStoreSync();  // maps the overlay as it is now: none
  PlannerAvailabilityOverlayState overlay;
  PlannerAvailabilityOverlayEntry entry;
  entry.participants.push_back({"kai@example.org", "Kai", "#34C759", {event("kai-1", at(1, 13), at(1, 14))}});
  overlay.plannerToolbar = entry;
  Platform::Shared(SharedKeys::plannerAvailabilityOverlay).set(overlay);
  controller->handleAvailabilityOverlayChange(overlay);
  const int before = controller->storeSyncCount();
  // Advances only the loop and by no time at all, so the started sync can finish while debounced
  // work stays pending.
  loop.advance(*clock, 0ms);  // the sync applies; the overlay's own debounce has not run
  ASSERT_EQ(controller->storeSyncCount(), before + 1);
  const auto& records = controller->timedEvents();
  EXPECT_EQ(records.size(), 2u);
  // Overlay items are the records that take no clicks, so this tells the busy time from the event.
  EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const CalendarEvent& e) { return !e.isInteractive; }), 1)
      << "Kai's busy time is still shown";
}

}  // namespace weekviewcontroller_test
}  // namespace Vorna::Testing
