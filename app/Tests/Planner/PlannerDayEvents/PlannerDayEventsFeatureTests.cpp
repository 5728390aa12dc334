/*
 * Checks the hour grid of one planner day: how a point becomes a time, how a double tap becomes a
 * draft event, and how taps and drags change selection and drop target. Most tests send actions to
 * a test store and state the expected change; the time arithmetic is called directly. Calendars,
 * the draft, selections, the warning and the drop target are shared values, set through the
 * fixture's handles before an action and read back after it. A change written to them by follow-up
 * work shows in the store's state at the next action, so some actions are sent just to take it in.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Planner/PlannerDayEvents/PlannerDayEventsFeature.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using F = PlannerDayEventsFeature;
using Platform::Date;
using ZelCore::AccessRole;
using ZelCore::CalendarSource;
using ZelCore::UserCalendar;

// Gives the instant of a Berlin wall-clock time, provided the fixture has set the process time
// zone.
Date berlin(int year, int month, int day, int hour, int minute, int second = 0) {
  Platform::DateComponents at;
  at.year = year;
  at.month = month;
  at.day = day;
  at.hour = hour;
  at.minute = minute;
  at.second = second;
  return *Platform::Calendar::current().dateFrom(at);
}

// In Berlin the pinned instant is Tuesday 14 November 2023, 23:13:20.
struct PlannerDayEventsFeatureTest : Platform::FeatureTest {
  // These handles reach the same values as the grid's state does through its keys, so a test can
  // prepare a value without going through an action.
  Platform::Shared<Platform::IdentifiedArray<UserCalendar>> calendars{SharedKeys::allCalendars};
  Platform::Shared<std::optional<std::string>> defaultCalendarID{SharedKeys::defaultCalendarID};
  Platform::Shared<std::optional<ZelCore::Event>> draftEvent{SharedKeys::draftEvent};
  Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
  Platform::Shared<std::optional<std::string>> selectedTask{SharedKeys::selectedTask};
  Platform::Shared<std::optional<Warning>> warning{SharedKeys::warning};
  Platform::Shared<std::optional<TaskDropTarget>> dropTarget{SharedKeys::taskDropTarget};

  PlannerDayEventsFeatureTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
  }
  ~PlannerDayEventsFeatureTest() override {
    loop.advance(*clock, std::chrono::seconds(3));  // the banner's clearing
    Platform::TimeZone::setProcessDefault(std::nullopt);
  }

  // Only the id, the role and the source matter to the tests: the role decides whether the
  // calendar takes events, the source whether the draft gets an attendee.
  static UserCalendar calendar(std::string id, AccessRole role, CalendarSource source = CalendarSource::appleCalendar()) {
    return UserCalendar(role, "#" + id + "00AA", std::move(id), "Calendar", std::move(source));
  }

  // A double tap at `y` and the new event it leads to.
  void doubleTap(double y, float newItemStart) {
    auto store = testStore<F>(F::State(pinnedDate, 30));
    // The date sent with the tap is months away from the grid's day; the draft's expected dates
    // show that the grid's own day is used instead.
    store.send(F::DoubleTappedBackground{berlin(2023, 1, 1, 12, 0), Point{20, y}}, [&](F::State& s) {
      s.isSelected = true;
      s.newItemStartDate = newItemStart;
      s.selectedEvents.set({});
      s.selectedTask.set(std::nullopt);
    });
    store.receive(F::CreateNewEvent{});
    // The saved draft selects itself; the next action sees it.
    const auto selected = selectedEvents.value();
    // NewEventButtonTapped changes nothing itself, so the only difference to expect is the new
    // selection. When no calendar took the event, the selection is empty and the same line still
    // holds.
    store.send(F::NewEventButtonTapped{}, [&](F::State& s) { s.selectedEvents.set(selected); });
  }
};

TEST_F(PlannerDayEventsFeatureTest, DateAtLocationIsTheNearestQuarterHourOfTheDay) {
  struct Row {
    const char* name;
    Date day;
    double y, hourHeight;
    Date expected;
  };
  // The time of day, 15:47:33, must leave no trace: results count from the start of the day and
  // carry no seconds.
  const Date day = berlin(2023, 11, 14, 15, 47, 33);
  // This day has 25 hours in Berlin. Three hours on the grid mean 03:00 on the clock, whereas
  // three elapsed hours after midnight would be 02:00 for the second time.
  const Date autumnChange = berlin(2023, 10, 29, 12, 0);
  // The time is (y - 16) / hourHeight hours, rounded to quarters and held within the day. At 60
  // points an hour a quarter is 15 points: 578 gives 562 / 15 = 37.47, so quarter 37 or 09:15, and
  // 579 gives 37.53, so quarter 38 or 09:30. A y of 5000 is held at quarter 96, the next midnight.
  const Row rows[] = {
      {"578 is 09:15", day, 578, 60, berlin(2023, 11, 14, 9, 15)},
      {"579 is 09:30", day, 579, 60, berlin(2023, 11, 14, 9, 30)},
      {"exactly 37.5 quarters round away from zero", day, 578.5, 60, berlin(2023, 11, 14, 9, 30)},
      {"the inset itself is midnight", day, 16, 60, berlin(2023, 11, 14, 0, 0)},
      {"above the grid is midnight", day, -120, 60, berlin(2023, 11, 14, 0, 0)},
      {"the grid's foot is the midnight that ends the day", day, 16 + 24 * 60, 60, berlin(2023, 11, 15, 0, 0)},
      {"below the grid likewise", day, 5000, 60, berlin(2023, 11, 15, 0, 0)},
      {"a half-height grid", day, 16 + 9.5 * 30, 30, berlin(2023, 11, 14, 9, 30)},
      {"the clock's hours on the autumn change day", autumnChange, 16 + 3 * 60, 60, berlin(2023, 10, 29, 3, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(F::dateAtLocation(row.day, row.y, row.hourHeight), row.expected);
  }
}

// The draft starts half an hour before the tapped quarter and lasts one hour, with its start held
// between 0 and 23 hours. A tap at 09:45 gives 9.75 - 0.5 = 9.25, or 09:15. At 00:00 the result of
// -0.5 is raised to 0, and at 23:45 the result of 23.25 is lowered to 23, so the hour still ends
// at midnight.
TEST_F(PlannerDayEventsFeatureTest, ADoubleTapMakesAOneHourDraftAroundTheTappedQuarterWithinTheDay) {
  calendars.set({calendar("local", AccessRole::owner)});
  struct Row {
    const char* name;
    double y;
    // Hours since midnight. Quarters of an hour are exact in a float, so the state can be compared
    // without a tolerance.
    float newItemStart;
    Date start, end;
  };
  // The new event keeps the second of the day's instant (20).
  const Row rows[] = {
      {"09:45 gives 09:15 to 10:15", 16 + 9.75 * 60, 9.25F, berlin(2023, 11, 14, 9, 15, 20),
       berlin(2023, 11, 14, 10, 15, 20)},
      {"y 616 gives 09:30 to 10:30", 616, 9.5F, berlin(2023, 11, 14, 9, 30, 20), berlin(2023, 11, 14, 10, 30, 20)},
      {"at midnight it starts at midnight, not the day before", 16, 0, berlin(2023, 11, 14, 0, 0, 20),
       berlin(2023, 11, 14, 1, 0, 20)},
      {"above the grid likewise", 0, 0, berlin(2023, 11, 14, 0, 0, 20), berlin(2023, 11, 14, 1, 0, 20)},
      {"at 23:45 it ends at midnight, not on the next day", 16 + 23.75 * 60, 23, berlin(2023, 11, 14, 23, 0, 20),
       berlin(2023, 11, 15, 0, 0, 20)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this a row that makes no draft could pass on the one left by the row before.
    draftEvent.set(std::nullopt);
    doubleTap(row.y, row.newItemStart);
    ASSERT_TRUE(draftEvent.value());
    const ZelCore::Event event = *draftEvent.value();
    EXPECT_EQ(event.startDate, row.start);
    EXPECT_EQ(event.endDate, row.end);
    // The draft takes its calendar id, colour and source from the calendar chosen for it. No
    // default is set in this test, so that is the first writable one.
    EXPECT_EQ(event.calendarID, "local");
    EXPECT_EQ(event.color, "#local00AA");
    EXPECT_EQ(event.source, CalendarSource::appleCalendar());
    EXPECT_TRUE(event.attendees.empty());
    EXPECT_FALSE(event.isAllDay);
    EXPECT_EQ(event.title, "");
    // An event has two separate ids, and it is `id`, not `eventID`, that goes into the selection.
    EXPECT_NE(event.id, event.eventID);
    EXPECT_EQ(selectedEvents.value(), std::vector<std::string>{event.id});
  }
}

// The default calendar wins if its role is writer or owner; otherwise the first calendar in list
// order with such a role is taken, and with none there is a warning and no draft. In the first row
// the default stands second in the list, which shows that it goes before the order.
TEST_F(PlannerDayEventsFeatureTest, TheNewEventGoesToTheFirstWritableCalendarOrWarns) {
  struct Row {
    const char* name;
    std::vector<UserCalendar> calendars;
    std::optional<std::string> defaultID;
    std::optional<std::string> chosen;
  };
  const Row rows[] = {
      {"the default when it takes events", {calendar("a", AccessRole::writer), calendar("b", AccessRole::owner)}, "b",
       "b"},
      {"a read-only default gives way to the first writable",
       {calendar("r", AccessRole::reader), calendar("w", AccessRole::writer)}, "r", "w"},
      {"an unknown default likewise", {calendar("f", AccessRole::freeBusyReader), calendar("o", AccessRole::owner)},
       "gone", "o"},
      {"no calendar takes events", {calendar("r", AccessRole::reader)}, "r", std::nullopt},
      {"no calendar at all", {}, std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // One recorder for each row keeps the count of log entries below to that row's own tap.
    const Platform::LogRecorder logs;
    draftEvent.set(std::nullopt);
    // The last two rows both warn, so the earlier warning must go first or it would hide a missing
    // second one.
    warning.set(std::nullopt);
    calendars.set(Platform::IdentifiedArray<UserCalendar>(row.calendars));
    defaultCalendarID.set(row.defaultID);
    doubleTap(616, 9.5F);
    if (row.chosen) {
      ASSERT_TRUE(draftEvent.value());
      EXPECT_EQ(draftEvent.value()->calendarID, *row.chosen);
      EXPECT_FALSE(warning.value());
    } else {
      EXPECT_FALSE(draftEvent.value());
      ASSERT_TRUE(warning.value());
      EXPECT_EQ(warning.value()->title, "No Calendar Found");
      EXPECT_EQ(warning.value()->description, "Please create a calendar first.");
      EXPECT_EQ(warning.value()->type, WarningType::error);
      ASSERT_EQ(logs.entries("PlannerDayEventsFeature").size(), 1U);
      EXPECT_EQ(logs.entries("PlannerDayEventsFeature")[0].message, "No default calendar found");
    }
  }
}

// The attendee is made from the account named in the calendar's source. A draft in an Apple
// calendar, as in the test of the one-hour draft, has no attendees.
TEST_F(PlannerDayEventsFeatureTest, AGoogleCalendarsDraftHasTheUserAsItsAcceptedAttendee) {
  calendars.set({calendar("g", AccessRole::owner, CalendarSource::googleCalendar("ada@example.com"))});
  doubleTap(616, 9.5F);
  ASSERT_TRUE(draftEvent.value());
  const auto attendees = draftEvent.value()->attendees;
  ASSERT_EQ(attendees.size(), 1U);
  EXPECT_EQ(attendees[0].email(), "ada@example.com");
  EXPECT_TRUE(attendees[0].isSelf());
  EXPECT_EQ(attendees[0].status, ZelCore::ResponseStatus::accepted);
}

TEST_F(PlannerDayEventsFeatureTest, TapsSelectTheDayAndClearTheSelection) {
  selectedEvents.set({"E1"});
  selectedTask.set("T1");
  F::State start(pinnedDate, 30);
  // The selector starts open so that its closing by the background tap can be seen.
  start.showNewItemSelector = true;
  auto store = testStore<F>(start);
  // The tap brings a date in 2020, yet the DaySelected that follows carries the grid's own day.
  store.send(F::BackgroundTapped{berlin(2020, 2, 2, 2, 2)}, [](F::State& s) {
    s.isSelected = true;
    s.showNewItemSelector = false;
    s.selectedEvents.set({});
    s.selectedTask.set(std::nullopt);
  });
  store.receive(F::DaySelected{pinnedDate});
  selectedEvents.set({"E2"});
  selectedTask.set("T2");
  // T2 was set from outside after the last action, so the expectation has to name it. It also
  // shows that deselecting events leaves the task alone.
  store.send(F::DeselectAllEvents{}, [](F::State& s) {
    s.selectedEvents.set({});
    s.selectedTask.set("T2");
  });
  store.send(F::DeselectAllTasks{}, [](F::State& s) { s.selectedTask.set(std::nullopt); });
  store.send(F::NewEventButtonTapped{});
  store.send(F::NewTaskButtonTapped{});
}

TEST_F(PlannerDayEventsFeatureTest, UnusablePositionsAndHourHeightsChangeNothing) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    F::Action action;
    double hourHeight;
  };
  // Each action must be dropped whole, with no selection, no location and no follow-up. The x
  // value counts as well: the first row has a usable y of 300 and is refused for its x alone. An
  // hour height has to be finite and above zero, since the position is divided by it.
  const Row rows[] = {
      {"a double tap at NaN", F::DoubleTappedBackground{pinnedDate, Point{nan, 300}}, 60},
      {"an hour sidebar tap at infinity", F::HourSidebarTapped{pinnedDate, infinity}, 60},
      {"a drag entering at NaN", F::DragEntered{Point{10, nan}}, 60},
      {"a drop at infinity", F::PerformDrop{"T1", Point{10, -infinity}}, 60},
      {"a drag over a grid without height", F::DragUpdated{Point{10, 300}}, 0},
      {"a double tap on a grid of negative height", F::DoubleTappedBackground{pinnedDate, Point{10, 300}}, -60},
      {"a drop on a grid of infinite height", F::PerformDrop{"T1", Point{10, 300}}, infinity},
  };
  selectedEvents.set({"E1"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    F::State start(pinnedDate, 30);
    start.hourHeight = row.hourHeight;
    auto store = testStore<F>(start);
    store.send(row.action);
  }
  {
    SCOPED_TRACE("a grid of NaN height, which no state equals");
    F::State grid(pinnedDate, 30);
    grid.hourHeight = nan;
    for (const F::Action& action : {F::Action(F::HourSidebarTapped{pinnedDate, 300}),
                                    F::Action(F::DragEntered{Point{1, 300}}), F::Action(F::PerformDrop{"T1", {1, 300}})}) {
      // NaN is unequal even to itself, so a state holding it would fail the store's comparison.
      // The reducer is therefore called directly, and the fields are checked singly afterwards.
      EXPECT_TRUE(F{}.reduce(grid, action).isNone());
    }
    EXPECT_FALSE(grid.isSelected);
    EXPECT_FALSE(grid.dragOverLocation);
    EXPECT_FALSE(grid.dropLocation);
  }
  // The shared values are read once after all the cases, so a change made by one of them would
  // still show here.
  EXPECT_EQ(selectedEvents.value(), std::vector<std::string>{"E1"});
  EXPECT_FALSE(dropTarget.value());
}

TEST_F(PlannerDayEventsFeatureTest, LeavingClearsTheDropTargetOnlyWhileItNamesThisDay) {
  struct Row {
    const char* name;
    std::optional<TaskDropTarget> before;
    bool cleared;
  };
  // The drop target is one value for the whole app, so a column that is left may clear only a
  // target of its own. The midnight that ends the day counts as its own, because the grid's foot
  // yields exactly that time, while 09:00 on the next day does not.
  const Row rows[] = {
      {"a time of this day", TaskDropTarget{TaskDropTarget::Planner{berlin(2023, 11, 14, 9, 15)}}, true},
      {"the midnight that ends it", TaskDropTarget{TaskDropTarget::Planner{berlin(2023, 11, 15, 0, 0)}}, true},
      {"a time of another day", TaskDropTarget{TaskDropTarget::Planner{berlin(2023, 11, 15, 9, 0)}}, false},
      {"a section", TaskDropTarget{TaskDropTarget::Section{"S1"}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    F::State start(pinnedDate, 30);
    start.dragOverLocation = Point{10, 20};
    auto store = testStore<F>(start);
    // Set after the store was made, so the expectation must state the value even where it is kept.
    // The location is cleared in each case.
    dropTarget.set(row.before);
    store.send(F::DragExited{}, [&](F::State& s) {
      s.dragOverLocation.reset();
      s.taskDropTarget.set(row.cleared ? std::nullopt : row.before);
    });
  }
}

TEST_F(PlannerDayEventsFeatureTest, ANewDaysGridStartsEmpty) {
  const F::State grid;
  EXPECT_EQ(grid.day, pinnedDate);
  EXPECT_EQ(grid.allDayEventsHeight, 30);
  EXPECT_EQ(grid.hourHeight, 60);
  EXPECT_EQ(grid.id.size(), 36U);
  EXPECT_TRUE(grid.minuteOccupation.empty());
  EXPECT_TRUE(grid.allDayEventStates.empty());
  EXPECT_TRUE(grid.nonAllDayEventsStates.empty());
  EXPECT_TRUE(grid.nonAllDayTasksStates.empty());
  EXPECT_EQ(grid.newItemStartDate, 0);
  // Both grids have the same day and heights, so the id alone makes them differ.
  EXPECT_NE(F::State(), grid) << "each grid has its own id";
  // The copy keeps the id, which leaves the drop location as the one difference that the
  // comparison can find.
  F::State dropped = grid;
  dropped.dropLocation = Point{1, 2};
  EXPECT_NE(dropped, grid);
}

}  // namespace
}  // namespace Vorna
