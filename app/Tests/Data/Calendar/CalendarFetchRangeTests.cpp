/*
 * Checks which instants a fetch range covers once it is resolved in a calendar. A range is built
 * from one or two dates without a calendar; startDate and endDate take the calendar, so one range
 * can be resolved again under other settings. Expected ends are written as wall times, or as UTC
 * instants where a clock change alters the length of the day. Berlin supplies changes in the
 * middle of a night, Santiago changes at midnight itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"

namespace Vorna {
namespace {

using CalendarTesting::calendarIn;
using CalendarTesting::utc;
using CalendarTesting::wallTime;

TEST(CalendarFetchRange, EachWindowInTheUsersCalendar) {
  const auto berlin = calendarIn("Europe/Berlin");
  const auto at = [&](int y, int m, int d, int h = 0, int min = 0) { return wallTime(berlin, y, m, d, h, min); };
  struct Row {
    const char* name;
    CalendarFetchRange range;
    Platform::Date start, end;
  };
  // Starts fall on a midnight, while the ends of a week and a year keep the given time of day. For
  // 16 December 15:30 the week runs from the 13th at 00:00 to the 20th at 15:30. Six months either
  // side of 31 August would be 31 February, so both ends move to the 28th.
  const std::vector<Row> rows{
      {"day", CalendarFetchRange::day(at(2026, 5, 12, 15, 30)), at(2026, 5, 12), at(2026, 5, 13)},
      {"day of the spring change: 23 hours", CalendarFetchRange::day(at(2026, 3, 29, 12)), utc(2026, 3, 28, 23),
       utc(2026, 3, 29, 22)},
      {"day of the autumn change: 25 hours", CalendarFetchRange::day(at(2026, 10, 25, 12)), utc(2026, 10, 24, 22),
       utc(2026, 10, 25, 23)},
      {"week: three days back, ending at the date's time", CalendarFetchRange::week(at(2026, 12, 16, 15, 30)),
       at(2026, 12, 13), at(2026, 12, 20, 15, 30)},
      {"week across the spring change keeps the wall time", CalendarFetchRange::week(at(2026, 3, 31, 9)),
       at(2026, 3, 28), at(2026, 4, 4, 9)},
      {"month: two before, two after", CalendarFetchRange::month(at(2026, 3, 20, 8)), at(2026, 1, 1), at(2026, 6, 1)},
      {"month of January reaches into last year", CalendarFetchRange::month(at(2026, 1, 31, 23, 59)), at(2025, 11, 1),
       at(2026, 4, 1)},
      {"month of December reaches into next year", CalendarFetchRange::month(at(2026, 12, 1)), at(2026, 10, 1),
       at(2027, 3, 1)},
      {"year: six months back, ending at the date's time", CalendarFetchRange::year(at(2026, 8, 15, 10)),
       at(2026, 2, 15), at(2027, 2, 15, 10)},
      {"year from a month end pins to the shorter month", CalendarFetchRange::year(at(2026, 8, 31, 10)),
       at(2026, 2, 28), at(2027, 2, 28, 10)},
      {"year at the year's end", CalendarFetchRange::year(at(2026, 12, 31, 18)), at(2026, 6, 30), at(2027, 6, 30, 18)},
      {"custom ending at a midnight", CalendarFetchRange::customRange(at(2026, 5, 4, 9), at(2026, 5, 11)),
       at(2026, 5, 4), at(2026, 5, 11)},
      {"custom ending in a day leaves that day out", CalendarFetchRange::customRange(at(2026, 5, 4), at(2026, 5, 11, 18)),
       at(2026, 5, 4), at(2026, 5, 11)},
      {"custom ending before it starts is empty", CalendarFetchRange::customRange(at(2026, 5, 4), at(2026, 5, 1)),
       at(2026, 5, 4), at(2026, 5, 4)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.range.startDate(berlin), row.start);
    EXPECT_EQ(row.range.endDate(berlin), row.end);
  }
}

TEST(CalendarFetchRange, DaysWhoseMidnightIsSkippedOrRepeated) {
  // Santiago changes its clocks at midnight: on 6 September 2026 the day starts at 01:00; on
  // 4 April 2026 the night ends an hour later.
  const auto santiago = calendarIn("America/Santiago");
  // The first instant of 6 September is 01:00 at UTC-3, which is 04:00 UTC, and the next midnight
  // is 03:00 UTC, so this day has 23 hours. 4 April begins at 03:00 UTC and ends at 04:00 UTC on
  // the 5th, 25 hours.
  const auto spring = CalendarFetchRange::day(wallTime(santiago, 2026, 9, 6, 12));
  EXPECT_EQ(spring.startDate(santiago), utc(2026, 9, 6, 4));
  EXPECT_EQ(spring.endDate(santiago), utc(2026, 9, 7, 3));
  const auto autumn = CalendarFetchRange::day(wallTime(santiago, 2026, 4, 4, 12));
  EXPECT_EQ(autumn.startDate(santiago), utc(2026, 4, 4, 3));
  EXPECT_EQ(autumn.endDate(santiago), utc(2026, 4, 5, 4));
}

TEST(CalendarFetchRange, AWeekDoesNotFollowTheFirstWeekday) {
  auto calendar = calendarIn("Europe/Berlin");
  // 16 December 2026 is a Wednesday. A week aligned to the first weekday would begin on the 13th
  // for just one of the seven settings, so the loop would catch a range that reads the setting.
  const auto range = CalendarFetchRange::week(wallTime(calendar, 2026, 12, 16, 15, 30));
  for (int firstWeekday = 1; firstWeekday <= 7; ++firstWeekday) {
    SCOPED_TRACE(firstWeekday);
    calendar.setFirstWeekday(firstWeekday);
    EXPECT_EQ(range.startDate(calendar), wallTime(calendar, 2026, 12, 13));
    EXPECT_EQ(range.endDate(calendar), wallTime(calendar, 2026, 12, 20, 15, 30));
  }
}

}  // namespace
}  // namespace Vorna
