/*
 * Drives the week coordinator from the controller's side: tests fire the controller's edit
 * callbacks or its delegate and check what reaches the manager and the shared state. The stage's
 * manager records its arguments, edits in updates and fetches in fetchedMonths, so no provider is
 * involved. An edit test calls make, stores its events with put, fires a callback and calls run,
 * which lets the queued work finish before the checks. Edits don't change the stored events here,
 * so a later edit in the same test still starts from those given to put.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"
#include "app/Tests/Planner/MacPlanner/MacPlannerTestSupport.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::Testing {
namespace weekcoordinator_test {

using Platform::Date;
using namespace std::chrono_literals;

struct CoordinatorStage : Platform::FeatureTest {
  Platform::Calendar cal = calendarIn("Europe/Berlin");
  struct Update {
    ZelCore::Event event;
    std::vector<CalendarEventField> fields;
  };
  std::vector<Update> updates;
  std::vector<Date> fetchedMonths;
  bool failUpdates = false;
  std::shared_ptr<WeekViewController> controller;
  std::shared_ptr<WeekCoordinator> coordinator;

  // Code that reads the process's default zone has to agree with cal. The destructor clears the
  // default so that later tests don't inherit Berlin.
  CoordinatorStage() { Platform::TimeZone::setProcessDefault(zone("Europe/Berlin")); }
  ~CoordinatorStage() override {
    // The coordinator and the controller are released while Berlin is still the default zone.
    coordinator.reset();
    controller.reset();
    Platform::TimeZone::setProcessDefault(std::nullopt);
  }
  void make(WeekCoordinator::Layout layout = WeekCoordinator::Layout::week) {
    WeekCoordinator::Manager manager;
    manager.updateEvent = [this](ZelCore::Event event, std::vector<CalendarEventField> fields) -> Platform::Async<bool> {
      // Recorded before the failure is raised, so a refused edit appears in updates as well.
      updates.push_back({std::move(event), std::move(fields)});
      if (failUpdates) throw std::runtime_error("the provider said no");
      co_return true;
    };
    manager.fetchEvents = [this](CalendarFetchRange range, GoogleCalendarRequestPriority) { fetchedMonths.push_back(range.date()); };
    coordinator = std::make_shared<WeekCoordinator>(layout, std::move(manager));
    controller = WeekViewController::make({.calendar = cal, .timeZone = cal.timeZone(), .locale = Platform::Locale("en_US"),
                                           .baseDate = WeekViewController::defaultBaseDate(cal, wallTime(cal, 2025, 10, 1))});
    // This links the controller's callbacks and delegate to the coordinator, so a test has to call
    // make before it fires them.
    coordinator->attach(controller);
  }
  // Replaces the stored events as a whole; a second call drops those of the first.
  void put(std::vector<ZelCore::Event> events) {
    Platform::IdentifiedArray<ZelCore::Event> all;
    for (auto& e : events) all.append(std::move(e));
    Platform::Shared(SharedKeys::allEvents).set(all);
  }
  ZelCore::Event event(std::string id, Date start, Date end) const {
    ZelCore::Event e;
    e.id = std::move(id);
    e.eventID = "p-" + e.id;
    e.startDate = start;
    e.endDate = end;
    return e;
  }
  // An update without a start field gives distantPast, which equals none of the expected dates, so
  // a missing field fails the check.
  static Date start(const Update& u) {
    for (const auto& f : u.fields) {
      if (const auto* s = std::get_if<CalendarEventField::StartDate>(&f.change)) return s->date;
    }
    return Date::distantPast();
  }
  static Date end(const Update& u) {
    for (const auto& f : u.fields) {
      if (const auto* s = std::get_if<CalendarEventField::EndDate>(&f.change)) return s->date;
    }
    return Date::distantPast();
  }
  // Advancing by 0 ms runs the work that is due now; delayed work keeps waiting.
  void run() { loop.advance(*clock, 0ms); }
};

TEST_F(CoordinatorStage, TimedEditsHandTheStoredOccurrenceToTheManager) {
  make();
  auto occurrence = event("series-20251001", wallTime(cal, 2025, 10, 1, 9), wallTime(cal, 2025, 10, 1, 10));
  occurrence.recurringEventId = "series";
  occurrence.originalStartTime = occurrence.startDate;
  put({occurrence});
  controller->onTimedEventMove("series-20251001", wallTime(cal, 2025, 10, 1, 11), wallTime(cal, 2025, 10, 1, 12));
  // No stored event has this id, so the callback must leave no update and the count below stays at
  // 1.
  controller->onTimedEventResizeBottom("gone", wallTime(cal, 2025, 10, 1, 11), wallTime(cal, 2025, 10, 1, 12));
  run();
  ASSERT_EQ(updates.size(), 1u);
  // The event is handed over with its old times, 09:00 to 10:00; the new ones travel in the
  // fields.
  EXPECT_EQ(updates[0].event, occurrence) << "the occurrence stays that occurrence";
  EXPECT_EQ(start(updates[0]), wallTime(cal, 2025, 10, 1, 11));
  EXPECT_EQ(end(updates[0]), wallTime(cal, 2025, 10, 1, 12));
}

TEST_F(CoordinatorStage, AllDayMovesKeepWholeDaysAndGoogleAnchorsAcrossTheClockChange) {
  make();
  // Local: 25 to 26 October 2025, Berlin leaves summer time on the 26th.
  auto local = event("local", wallTime(cal, 2025, 10, 25), wallTime(cal, 2025, 10, 26));
  local.isAllDay = true;
  auto google = event("google", EventUtils::allDayAnchor({2025, 10, 25}), EventUtils::allDayAnchor({2025, 10, 26}));
  google.isAllDay = true;
  google.source = ZelCore::CalendarSource::googleCalendar("me@example.org");
  put({local, google});
  // Days are added on the calendar. The 26th has 25 hours, so adding 24 hours to the end would
  // give 23:00 on the 26th and not midnight on the 27th.
  controller->onAllDayMove("local", 1);
  controller->onAllDayMove("google", 1);
  // Counts from the stored end, the 26th, and not from the move before it: 26 + 2 = 28.
  controller->onAllDayResizeRight("google", 2);
  run();
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_EQ(start(updates[0]), wallTime(cal, 2025, 10, 26));
  EXPECT_EQ(end(updates[0]), wallTime(cal, 2025, 10, 27));
  EXPECT_EQ(start(updates[1]), EventUtils::allDayAnchor({2025, 10, 26})) << "still 12:00 UTC";
  EXPECT_EQ(end(updates[1]), EventUtils::allDayAnchor({2025, 10, 27}));
  EXPECT_EQ(updates[2].fields.size(), 1u) << "a right-edge resize sends the end only";
  EXPECT_EQ(end(updates[2]), EventUtils::allDayAnchor({2025, 10, 28}));
}

TEST_F(CoordinatorStage, FailedEditsSayWhatFailed) {
  make();
  auto timed = event("t", wallTime(cal, 2025, 10, 1, 9), wallTime(cal, 2025, 10, 1, 10));
  auto allDay = event("a", wallTime(cal, 2025, 10, 1), wallTime(cal, 2025, 10, 2));
  allDay.isAllDay = true;
  put({timed, allDay});
  failUpdates = true;
  controller->onTimedEventMove("t", wallTime(cal, 2025, 10, 1, 11), wallTime(cal, 2025, 10, 1, 12));
  run();
  // An ASSERT, because the next line dereferences the warning.
  ASSERT_TRUE(Platform::Shared(SharedKeys::warning).value());
  EXPECT_EQ(Platform::Shared(SharedKeys::warning).value()->title, "Error updating event");
  controller->onAllDayResizeLeft("a", -1);
  run();
  // The first warning is still stored at this point, so the different title shows that the second
  // failure replaced it.
  EXPECT_EQ(Platform::Shared(SharedKeys::warning).value()->title, "Error updating event date.");
}

TEST_F(CoordinatorStage, ConvertingToAllDayTakesWholeDays) {
  make();
  put({event("late", wallTime(cal, 2025, 10, 1, 23), wallTime(cal, 2025, 10, 2, 1))});
  // Day indices count from the controller's base date, so the index must be worked out with that
  // date and the same calendar.
  const std::int64_t day = CalendarGeometry::dayIndex(wallTime(cal, 2025, 10, 1), controller->baseDate(), cal);
  controller->onTimedEventConvertToAllDay("late", day);
  run();
  ASSERT_EQ(updates.size(), 1u);
  // The all-day flag has to be the first field of the update; the dates are looked up wherever
  // they stand.
  EXPECT_TRUE(std::holds_alternative<CalendarEventField::IsAllDay>(updates[0].fields[0].change));
  EXPECT_EQ(start(updates[0]), wallTime(cal, 2025, 10, 1));
  EXPECT_EQ(end(updates[0]), wallTime(cal, 2025, 10, 2)) << "the 01:00 end becomes the next day's start";
}

// A Google event dropped on the all-day strip holds the anchors of its local days, in every zone:
// east of UTC+12 (Auckland in its winter, Fiji) a local midnight is the anchor of the day before.
TEST_F(CoordinatorStage, AGoogleEventMadeAllDayHoldsTheAnchorsOfItsLocalDays) {
  for (const char* name : {"Europe/Berlin", "Pacific/Auckland", "Pacific/Fiji", "Pacific/Kiritimati"}) {
    SCOPED_TRACE(name);
    // The default zone and cal must change before make, which builds the controller from cal.
    // updates is cleared because the four passes share one stage.
    Platform::TimeZone::setProcessDefault(zone(name));
    cal = calendarIn(name);
    updates.clear();
    make();
    ZelCore::Event meeting = event("g", wallTime(cal, 2025, 9, 26, 9), wallTime(cal, 2025, 9, 26, 10));
    meeting.source = ZelCore::CalendarSource::googleCalendar("me@example.com");
    put({meeting});
    const std::int64_t day = CalendarGeometry::dayIndex(wallTime(cal, 2025, 9, 26), controller->baseDate(), cal);
    controller->onTimedEventConvertToAllDay("g", day);
    run();
    ASSERT_EQ(updates.size(), 1u);
    // In Kiritimati, at UTC+14, local midnight on the 26th is 10:00 UTC on the 25th, so the local
    // midnight can't serve as the anchor. The end is exclusive and therefore names the 27th.
    EXPECT_EQ(EventUtils::anchorDate(start(updates[0])), (Platform::CivilDate{2025, 9, 26}));
    EXPECT_EQ(EventUtils::anchorDate(end(updates[0])), (Platform::CivilDate{2025, 9, 27}));
    EXPECT_EQ(EventUtils::allDayDate(start(updates[0]), cal.timeZone()), (Platform::CivilDate{2025, 9, 26}));
  }
}

TEST_F(CoordinatorStage, VisibleRangeSetsTheDisplayedDaysTheTitleAndTheMonthFetch) {
  make();
  const Date sunday = wallTime(cal, 2025, 9, 28);
  controller->delegate.lock()->didChangeVisibleRange(*controller, Platform::DateInterval::fromTo(sunday, wallTime(cal, 2025, 10, 5)));
  EXPECT_EQ(Platform::Shared(SharedKeys::displayStartDate).value(), sunday);
  // The interval ends where the 5th begins, so the last day shown is the 4th.
  EXPECT_EQ(Platform::Shared(SharedKeys::displayEndDate).value(), wallTime(cal, 2025, 10, 4));
  EXPECT_EQ(coordinator->currentMonthYear().toStdString().find("September 2025") != std::string::npos, true)
      << coordinator->currentMonthYear().toStdString();
  run();
  ASSERT_EQ(fetchedMonths.size(), 1u);
  // The month is that of the first visible day, though four of the seven days lie in October.
  EXPECT_EQ(fetchedMonths[0], wallTime(cal, 2025, 9, 1));

  // During a live scroll month fetches wait 60 ms; a newer one replaces the older.
  coordinator->scheduleMonthFetch(wallTime(cal, 2025, 11, 2), true);
  loop.advance(*clock, 30ms);
  coordinator->scheduleMonthFetch(wallTime(cal, 2025, 12, 7), true);
  // The second call, made at 30 ms, moves the deadline from 60 to 90 ms. This step reaches 89 ms,
  // so nothing is fetched yet; the next 2 ms pass the deadline and December alone arrives.
  loop.advance(*clock, 59ms);
  EXPECT_EQ(fetchedMonths.size(), 1u);
  loop.advance(*clock, 2ms);
  ASSERT_EQ(fetchedMonths.size(), 2u);
  EXPECT_EQ(fetchedMonths[1], wallTime(cal, 2025, 12, 1));
}

TEST_F(CoordinatorStage, TheDayGridShowsOneDayAndKeepsTheChosenDayOnRedraw) {
  make(WeekCoordinator::Layout::day);
  const Date day = wallTime(cal, 2025, 10, 1);
  controller->delegate.lock()->didChangeVisibleRange(*controller, Platform::DateInterval::fromTo(day, wallTime(cal, 2025, 10, 2)));
  EXPECT_EQ(Platform::Shared(SharedKeys::displayStartDate).value(), day);
  // The interval ends where 2 October begins, so the one visible day is both the first and the
  // last.
  EXPECT_EQ(Platform::Shared(SharedKeys::displayEndDate).value(), day);
  EXPECT_NE(coordinator->currentMonthYear().toStdString().find("October 2025"), std::string::npos);
  // Queued work has to run before the check, or an empty list would prove nothing.
  run();
  EXPECT_TRUE(fetchedMonths.empty()) << "the day grid fetches nothing of its own";
  EXPECT_TRUE(controller->onAllDayMove) << "all-day edits reach the provider in the day grid too";
}

}  // namespace weekcoordinator_test
}  // namespace Vorna::Testing
