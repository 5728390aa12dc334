/*
 * Tests the day arithmetic that decides which span is shown and which is fetched, and the equality
 * of the records that describe a participant's calendar. The display range is widened to whole
 * days; the fetch range adds a day on both sides and reaches at least to the end of today's
 * horizon. Dates come from at() and the calendar from berlin(), so the clock changes fall on known
 * days.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Planner/Meeting/ParticipantAvailabilityFetchWindow.hpp"
#include "app/Sources/Planner/Meeting/ParticipantCalendarAvailabilityState.hpp"
#include "app/Sources/Planner/Meeting/ParticipantCalendarFetchOutcome.hpp"
#include "app/Tests/Planner/Meeting/MeetingTestSupport.hpp"

namespace Vorna {
namespace {

using MeetingTesting::at;
using MeetingTesting::berlin;
using Platform::Date;
using Platform::DateInterval;

TEST(ParticipantAvailabilityFetchWindow, FollowsTheShownDaysAndTodaysHorizon) {
  // The horizon ends at midnight on 24 March, 14 days after the 10th. Rows whose padded end falls
  // earlier therefore share that fetch end, even the week in February.
  const Date now = at(2026, 3, 10, 15, 30);
  struct Row {
    const char* name;
    Date displayStart, displayEnd;
    Date firstDay, afterLastDay, fetchStart, fetchEnd;
  };
  // The fetch starts a day before the first shown day, even when today is earlier still, and ends
  // at the later of the padded end and 24 March. The shown days 6 to 12 April give 5 to 14 April;
  // for 22 March both ends are the 24th.
  const std::vector<Row> rows{
      {"one day, within the horizon", at(2026, 3, 12, 9), at(2026, 3, 12, 18), at(2026, 3, 12), at(2026, 3, 13),
       at(2026, 3, 11), at(2026, 3, 24)},
      {"a week wholly in the past", at(2026, 2, 2, 8), at(2026, 2, 8, 23), at(2026, 2, 2), at(2026, 2, 9),
       at(2026, 2, 1), at(2026, 3, 24)},
      {"beyond the horizon: one day past the shown days", at(2026, 4, 6), at(2026, 4, 12, 10), at(2026, 4, 6),
       at(2026, 4, 13), at(2026, 4, 5), at(2026, 4, 14)},
      {"the day the clocks go forward", at(2026, 3, 29, 12), at(2026, 3, 29, 12), at(2026, 3, 29), at(2026, 3, 30),
       at(2026, 3, 28), at(2026, 3, 31)},
      {"the day the clocks go back", at(2026, 10, 25, 12), at(2026, 10, 25, 12), at(2026, 10, 25),
       at(2026, 10, 26), at(2026, 10, 24), at(2026, 10, 27)},
      {"horizon end equal to the padded end", at(2026, 3, 22), at(2026, 3, 22), at(2026, 3, 22), at(2026, 3, 23),
       at(2026, 3, 21), at(2026, 3, 24)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto window = ParticipantAvailabilityFetchWindow::forDisplayRange(row.displayStart, row.displayEnd, now, berlin());
    EXPECT_EQ(window.displayRange, DateInterval::fromTo(row.firstDay, row.afterLastDay));
    EXPECT_EQ(window.fetchRange, DateInterval::fromTo(row.fetchStart, row.fetchEnd));
  }
  // Whole days, not 86,400 s each: 23 and 25 hours on the change days.
  EXPECT_EQ(ParticipantAvailabilityFetchWindow::forDisplayRange(at(2026, 3, 29), at(2026, 3, 29), now, berlin())
                .displayRange.duration,
            23 * 3600.0);
  // Start and end are the same instant here, and the range is still that whole day.
  EXPECT_EQ(ParticipantAvailabilityFetchWindow::forDisplayRange(at(2026, 10, 25), at(2026, 10, 25), now, berlin())
                .displayRange.duration,
            25 * 3600.0);
}

TEST(ParticipantAvailabilityFetchWindow, TheHorizonEndsAtTheStartOfADayFourteenCalendarDaysLater) {
  const DateInterval horizon = ParticipantAvailabilityFetchWindow::horizon(at(2026, 3, 20, 17, 45), berlin());
  // 17:45 is cut back to midnight before the days are counted.
  EXPECT_EQ(horizon, DateInterval::fromTo(at(2026, 3, 20), at(2026, 4, 3)));
  // The clocks go forward on 29 March, inside this span, so it lasts 1,206,000 s instead of
  // 1,209,600 s.
  EXPECT_EQ(horizon.duration, 14 * 86400.0 - 3600.0);
  EXPECT_EQ(ParticipantAvailabilityFetchWindow::horizon(at(2026, 3, 20), berlin(), {.horizonDays = 2}).end(),
            at(2026, 3, 22));
}

TEST(ParticipantAvailabilityRecords, CompareFieldByFieldInOrder) {
  const auto a = MeetingTesting::event("a", at(2026, 3, 10, 9), at(2026, 3, 10, 10));
  const auto b = MeetingTesting::event("b", at(2026, 3, 10, 11), at(2026, 3, 10, 12));
  ParticipantCalendarAvailabilityState first;
  first.busyEvents = {a, b};
  ParticipantCalendarAvailabilityState reordered = first;
  reordered.busyEvents = {b, a};
  // The same two events in another order make a different state: the list is not compared as a
  // set.
  EXPECT_NE(first, reordered);
  EXPECT_EQ(ParticipantCalendarAvailabilityState{}.accessStatus, ParticipantCalendarAccessStatus::unknown);
  EXPECT_EQ(ParticipantCalendarAvailabilityState{}.visibility, ParticipantCalendarVisibility::hidden);

  EXPECT_EQ(ParticipantCalendarFetchOutcome::failure("x@example.com"), ParticipantCalendarFetchOutcome::failure("x@example.com"));
  // The same address is not enough for equality; how the fetch ended counts too.
  EXPECT_NE(ParticipantCalendarFetchOutcome::failure("x@example.com"),
            ParticipantCalendarFetchOutcome::success({.normalizedEmail = "x@example.com"}));
}

}  // namespace
}  // namespace Vorna
