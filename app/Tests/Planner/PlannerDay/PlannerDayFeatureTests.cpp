/*
 * Drives the planner's day reducer through a test store: the lambda beside an action spells out
 * the state change expected of it, and an action without one is expected to change nothing.
 * Actions of the hour grid travel wrapped in PlannerDayEventsAction; the day lets the grid's state
 * take them and answers some with actions of its own, which the tests receive in order of arrival.
 * Selections and warnings live under shared keys, so tests also set and read them through their
 * own handles. Expected dates rest on the Berlin time zone that the fixture sets for the process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/Warning.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Planner/PlannerDay/PlannerDayFeature.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using F = PlannerDayFeature;
using Grid = PlannerDayEventsFeature;
using Platform::Date;

// In Berlin the pinned instant is Tuesday 14 November 2023, 23:13:20.
struct PlannerDayFeatureTest : Platform::FeatureTest {
  // The zone is process-wide, so the destructor has to take it back or later tests in the same
  // process would compute their dates in Berlin.
  PlannerDayFeatureTest() { Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin")); }
  ~PlannerDayFeatureTest() override { Platform::TimeZone::setProcessDefault(std::nullopt); }

  // Reads the arguments as Berlin wall-clock time in November 2023. It goes through the current
  // calendar, so it gives the right instant only while the fixture's time zone is set.
  static Date berlin(int day, int hour, int minute, int second = 0) {
    Platform::DateComponents at;
    at.year = 2023;
    at.month = 11;
    at.day = day;
    at.hour = hour;
    at.minute = minute;
    at.second = second;
    return *Platform::Calendar::current().dateFrom(at);
  }
};

TEST_F(PlannerDayFeatureTest, ANewDayStandsOnTheCurrentMomentWithItsDefaults) {
  const F::State day(60);
  EXPECT_EQ(day.day, pinnedDate);
  // The id is written in UTC: Berlin is one hour ahead in November, so 23:13:20 there reads
  // 22:13:20Z.
  EXPECT_EQ(day.id(), "2023-11-14T22:13:20Z");
  EXPECT_EQ(day.allDayEventsHeight, 20);
  EXPECT_EQ(day.dayName, "");
  EXPECT_EQ(day.dayNumber, 0);
  EXPECT_TRUE(day.showDateTitle);
  EXPECT_EQ(day.allDayEventsState.date, pinnedDate);
  EXPECT_EQ(day.allDayEventsState.hourHeight, 60);
  EXPECT_EQ(day.plannerDayEventsState.day, pinnedDate);
  // The grid keeps a height apart from the day's own: 30 here against 20 above, and 10 once
  // UpdateDay has rebuilt the grid.
  EXPECT_EQ(day.plannerDayEventsState.allDayEventsHeight, 30);
  EXPECT_NE(day.plannerDayEventsState.id, day.allDayEventsState.id);

  // A copy keeps the row ids and so equals its source, while a second State(60) on the same
  // instant gets fresh ids and does not.
  const F::State copy = day;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_EQ(copy, day);
  EXPECT_NE(F::State(60), day) << "a later day has rows of its own";
  F::State later = day;
  // 22:13:20.4 still prints as 22:13:20, so two states can share an id although their days differ.
  later.day = day.day.addingTimeInterval(0.4);
  EXPECT_EQ(later.id(), day.id()) << "ids name the whole second";
}

TEST_F(PlannerDayFeatureTest, UpdateDayMovesOnlyToAnotherCalendarDayAndRebuildsBothRows) {
  struct Row {
    const char* name;
    Date date;
    bool moves;
  };
  // The pinned instant is 23:13:20 on the 14th. Midnight is under 47 minutes away and moves the
  // day, while 00:00 on the 14th is over 23 hours back and does not: the calendar day decides, not
  // the distance.
  const Row rows[] = {
      {"a later time of the same day", berlin(14, 23, 59, 59), false},
      {"an earlier time of the same day", berlin(14, 0, 0), false},
      {"one second past midnight", berlin(15, 0, 0, 0), true},
      {"the day before", berlin(13, 12, 0), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto store = testStore<F>(F::State(60));
    const std::string gridID = store.state().plannerDayEventsState.id;
    // Selecting the grid first gives the rebuild something to reset; otherwise the isSelected
    // check below would hold for an untouched grid too.
    store.send(F::PlannerDayEventsAction{Grid::DaySelected{pinnedDate}}, [](F::State& s) {
      s.plannerDayEventsState.isSelected = true;
    });
    store.receive(F::NewDaySelected{pinnedDate});
    if (!row.moves) {
      store.send(F::UpdateDay{row.date});
      EXPECT_EQ(store.state().plannerDayEventsState.id, gridID);
      continue;
    }
    // The date changes at once, but the rows still belong to the old day until the SetupDay that
    // follows has been handled.
    store.send(F::UpdateDay{row.date}, [&](F::State& s) { s.day = row.date; });
    store.receive(F::SetupDay{}, [&](F::State& s) {
      // Rebuilt rows carry new ids that cannot be foretold, so the expectation copies both rows
      // from the store, and the checks below examine their fields one by one.
      s.plannerDayEventsState = store.state().plannerDayEventsState;
      s.allDayEventsState = store.state().allDayEventsState;
    });
    const auto& grid = store.state().plannerDayEventsState;
    EXPECT_EQ(grid.day, row.date);
    EXPECT_EQ(grid.allDayEventsHeight, 10);
    EXPECT_EQ(grid.hourHeight, 60);
    EXPECT_FALSE(grid.isSelected);
    EXPECT_FALSE(grid.showNewItemSelector);
    EXPECT_TRUE(grid.nonAllDayTasksStates.empty());
    EXPECT_TRUE(grid.minuteOccupation.empty());
    EXPECT_FALSE(grid.dragOverLocation);
    EXPECT_FALSE(grid.dropLocation);
    EXPECT_NE(grid.id, gridID);
    EXPECT_EQ(store.state().allDayEventsState.date, row.date);
    EXPECT_EQ(store.state().allDayEventsState.hourHeight, 60);
    EXPECT_EQ(store.state().id(), Platform::ISO8601DateFormatter().string(row.date));
  }
}

TEST_F(PlannerDayFeatureTest, GridTapsDeselectEventsThenTasks) {
  Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
  Platform::Shared<std::optional<std::string>> selectedTask{SharedKeys::selectedTask};
  Platform::Shared<std::optional<Warning>> warning{SharedKeys::warning};
  // Builds the part of the expectation that the taps share. The argument is the new item's start
  // in hours since midnight, so 9.5 means 09:30; a plain background tap leaves it at 0.
  const auto selectGridAndTap = [](float newItemStart) {
    return [newItemStart](F::State& s) {
      s.selectedEvents.set({});
      s.plannerDayEventsState.isSelected = true;
      s.plannerDayEventsState.newItemStartDate = newItemStart;
    };
  };
  {
    SCOPED_TRACE("a background tap selects the day with the day's own date");
    selectedEvents.set({"E1"});
    selectedTask.set("T1");
    auto store = testStore<F>(F::State(60));
    // The date in the tap, 3 November, is ignored: DaySelected goes out with the state's own day.
    // Both selections are already cleared here, so the two deselect actions received below change
    // nothing more.
    store.send(F::PlannerDayEventsAction{Grid::BackgroundTapped{berlin(3, 8, 0)}}, [&](F::State& s) {
      selectGridAndTap(0)(s);
      s.plannerDayEventsState.selectedTask.set(std::nullopt);
    });
    store.receive(F::PlannerDayEventsAction{Grid::DaySelected{pinnedDate}});
    store.receive(F::PlannerDayEventsAction{Grid::DeselectAllEvents{}});
    store.receive(F::NewDaySelected{pinnedDate});
    store.receive(F::PlannerDayEventsAction{Grid::DeselectAllTasks{}});
  }
  struct Row {
    const char* name;
    Grid::Action tap;
  };
  // At 60 points an hour below an inset of 16, y 616 is 10:00, and the new item starts half an
  // hour earlier, at 9.5.
  const Row rows[] = {
      {"a double tap", Grid::DoubleTappedBackground{berlin(3, 8, 0), Point{40, 616}}},
      {"an hour sidebar tap", Grid::HourSidebarTapped{berlin(3, 8, 0), 616}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    selectedEvents.set({"E1"});
    selectedTask.set("T1");
    auto store = testStore<F>(F::State(60));
    store.send(F::PlannerDayEventsAction{row.tap}, [&](F::State& s) {
      selectGridAndTap(9.5F)(s);
      s.plannerDayEventsState.selectedTask.set(std::nullopt);
    });
    store.receive(F::PlannerDayEventsAction{Grid::CreateNewEvent{}});
    store.receive(F::PlannerDayEventsAction{Grid::DeselectAllEvents{}});
    store.receive(F::PlannerDayEventsAction{Grid::DeselectAllTasks{}});
    store.finish();
    ASSERT_TRUE(warning.value()) << "no calendar takes the new event";
    EXPECT_EQ(warning.value()->title, "No Calendar Found");
    // Lets the warning's timed clearing run now, so that it cannot reach into the next row.
    loop.advance(*clock, std::chrono::seconds(3));
  }
}

// The picked date is passed on to the second, 09:41:07 included, and the day's own date stays as
// it was.
TEST_F(PlannerDayFeatureTest, ADayPickedInTheGridGoesOutWithTheSameDate) {
  auto store = testStore<F>(F::State(60));
  const Date picked = berlin(2, 9, 41, 7);
  store.send(F::PlannerDayEventsAction{Grid::DaySelected{picked}},
             [](F::State& s) { s.plannerDayEventsState.isSelected = true; });
  store.receive(F::NewDaySelected{picked});
  // The day takes no step on its own outward notice, on appearing or on the all-day row.
  store.send(F::NewDaySelected{picked});
  store.send(F::DayAppeared{picked});
  store.send(F::AllDayEventsAction{AllDayEventsFeature::OnAppear{}});
}

TEST_F(PlannerDayFeatureTest, TheDaysBackgroundClearsEveryEventSelection) {
  Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
  // The second id stands for an event outside this day: the tap empties the whole shared list, not
  // just the day's share of it.
  selectedEvents.set({"E1", "E-other-day"});
  auto store = testStore<F>(F::State(60));
  store.send(F::BackgroundTapped{}, [](F::State& s) { s.selectedEvents.set({}); });
  EXPECT_TRUE(selectedEvents.value().empty());
}

}  // namespace
}  // namespace Vorna
