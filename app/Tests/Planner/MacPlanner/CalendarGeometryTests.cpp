/*
 * Checks the arithmetic that ties dates to points in the scrolling day grid, in both directions.
 * Horizontal positions become day columns counted from a base day, and vertical positions become
 * wall-clock minutes scaled by the hour height. The tables pair a rectangle, point or local time
 * with its expected result, and one test sends a time to its y and back again. Small helpers build
 * zoned calendars and local times, so days with a clock change are tested like ordinary ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"

namespace Vorna {
namespace {

using Platform::Calendar;
using Platform::Date;
using Platform::TimeZone;

// Dereferences the lookup result, so the identifier must be one the platform knows.
TimeZone zone(const char* identifier) { return *TimeZone::fromIdentifier(identifier); }
Calendar calendarIn(const char* identifier) { return Calendar(zone(identifier), Platform::Locale("en_US")); }
// A wall time in the zone, "2025-06-11T09:30:00".
Date at(const Calendar& calendar, int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  Platform::DateComponents c;
  c.year = y;
  c.month = mo;
  c.day = d;
  c.hour = h;
  c.minute = mi;
  c.second = s;
  return *calendar.dateFrom(c);
}

TEST(CalendarGeometry, VisibleDayRangeCountsColumnsShownByAtLeastTwoPercent) {
  struct Row {
    const char* name;
    QRectF rect;
    double dayWidth;
    DayRange expected;
  };
  // Two percent of 220 is 4.4 points, so 3 or 4 visible points do not count a column and 5 do.
  // From -450 to -230, day -3 shows 10 points and day -2 shows 210, hence both. A rectangle too
  // thin for the threshold still yields the day it lies in, so the range is not empty. A day width
  // of zero or less gives {0, 0}, as there is nothing sensible to divide by.
  for (const Row& row : std::vector<Row>{
           {"two whole days", {0, 0, 440, 10}, 220, {0, 1}},
           {"3 points of day 0", {217, 0, 223, 10}, 220, {1, 1}},
           {"4 points of day 2", {0, 0, 444, 10}, 220, {0, 1}},
           {"5 points of day 2", {0, 0, 445, 10}, 220, {0, 2}},
           {"a sliver inside day 0", {10, 0, 2, 10}, 220, {0, 0}},
           {"width 0 at 300", {300, 0, 0, 10}, 220, {1, 1}},
           {"right edge on a boundary", {440, 0, 220, 10}, 220, {2, 2}},
           {"negative days", {-450, 0, 220, 10}, 220, {-3, -2}},
           {"no width", {0, 0, 440, 10}, 0, {0, 0}},
           {"negative width", {0, 0, 440, 10}, -5, {0, 0}}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CalendarGeometry::visibleDayRange(row.rect, row.dayWidth), row.expected);
  }
}

TEST(CalendarGeometry, DateAtPointTruncatesTheTimeOfTheColumnUnderIt) {
  const Calendar calendar = calendarIn("Europe/Berlin");
  const Date base = at(calendar, 2025, 6, 11);
  const CalendarGeometryConstants constants{};
  struct Row {
    const char* name;
    QPointF point;
    Date expected;
  };
  // The point {225, 90} lies in column 1, since 225 / 220 is just over 1, and 90 points at 60 per
  // hour are 01:30. An x of -1 must round down to column -1; cutting towards zero would land on
  // the base day. A y above the grid or NaN counts as midnight.
  for (const Row& row : std::vector<Row>{{"01:30 next day", {225, 90}, at(calendar, 2025, 6, 12, 1, 30)},
                                         {"the day before", {-1, 0}, at(calendar, 2025, 6, 10)},
                                         {"negative y is midnight", {10, -40}, base},
                                         {"23:59 truncated", {10, 1439.9}, at(calendar, 2025, 6, 11, 23, 59)},
                                         {"24:00 rolls over", {10, 1440}, at(calendar, 2025, 6, 12)},
                                         {"NaN y", {10, std::nan("")}, base}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CalendarGeometry::dateAtPoint(row.point, base, calendar, calendar.timeZone(), constants), row.expected);
  }
  // Half-height rows: a point is two minutes.
  EXPECT_EQ(CalendarGeometry::dateAtPoint({0, 45}, base, calendar, calendar.timeZone(), {.hourRowHeight = 30}),
            at(calendar, 2025, 6, 11, 1, 30));
}

TEST(CalendarGeometry, BothYMappingsFollowTheWallClockAcrossDaylightSavingDays) {
  const CalendarGeometryConstants constants{};
  struct Row {
    const char* name;
    const char* zone;
    int y, m, d;     // the day
    int h, mi, s;    // the time on it
    double minutes;  // expected wall-clock minutes
  };
  // On 30 March 2025 Berlin's 15:00 comes 14 elapsed hours after midnight, yet its y must be 900,
  // not 840, to meet the printed hour line. On 26 October the day has 25 hours and 04:00 still
  // belongs at 240.
  for (const Row& row : std::vector<Row>{
           {"a plain day", "Europe/Berlin", 2025, 6, 11, 13, 45, 30, 13 * 60 + 45.5},
           {"spring forward 15:00", "Europe/Berlin", 2025, 3, 30, 15, 0, 0, 900},
           {"spring forward 01:30", "Europe/Berlin", 2025, 3, 30, 1, 30, 0, 90},
           {"spring forward 03:00", "Europe/Berlin", 2025, 3, 30, 3, 0, 0, 180},
           {"autumn 23:30", "Europe/Berlin", 2025, 10, 26, 23, 30, 0, 1410},
           {"autumn 04:00", "Europe/Berlin", 2025, 10, 26, 4, 0, 0, 240},
           {"skipped midnight: the day starts at 01:00", "America/Santiago", 2025, 9, 7, 1, 0, 0, 60},
           {"skipped midnight 15:00", "America/Santiago", 2025, 9, 7, 15, 0, 0, 900}}) {
    SCOPED_TRACE(row.name);
    const Calendar calendar = calendarIn(row.zone);
    // Starts from noon, which exists on each of these days, and lets the calendar find the start.
    // Santiago has no 00:00 on 7 September, so the day begins at 01:00 and its first instant sits
    // at y 60.
    const Date day = calendar.startOfDay(at(calendar, row.y, row.m, row.d, 12));
    const Date date = at(calendar, row.y, row.m, row.d, row.h, row.mi, row.s);
    EXPECT_DOUBLE_EQ(CalendarGeometry::yForTime(date, day, constants, calendar, calendar.timeZone()), row.minutes);
    // This mapping uses hour and minute and drops seconds: 13:45:30 gives 825 here and 825.5 from
    // yForTime.
    EXPECT_DOUBLE_EQ(CalendarGeometry::yForHourMinute(date, calendar, constants), std::floor(row.minutes));
    // What is dropped on a line is read back on that line.
    const double y = CalendarGeometry::yForTime(date, day, constants, calendar, calendar.timeZone());
    const auto column = CalendarGeometry::dayIndex(day, day, calendar);
    // dateAtPoint cuts to whole minutes, so a time with seconds could not come back unchanged.
    if (row.s == 0) {
      EXPECT_EQ(CalendarGeometry::dateAtPoint({column * 220.0 + 5, y}, day, calendar, calendar.timeZone(), constants), date);
    }
  }
  const Calendar berlin = calendarIn("Europe/Berlin");
  const Date day = at(berlin, 2025, 6, 11);
  // Times outside the day are pinned to its edges: a minute before gives 0, and 26 hours after the
  // start gives 1440 rather than 1560. The next midnight is the bottom edge, not 0.
  EXPECT_EQ(CalendarGeometry::yForTime(day.addingTimeInterval(-60), day, constants, berlin, berlin.timeZone()), 0);
  EXPECT_EQ(CalendarGeometry::yForTime(day.addingTimeInterval(26 * 3600), day, constants, berlin, berlin.timeZone()),
            24 * 60);
  EXPECT_EQ(CalendarGeometry::yForTime(at(berlin, 2025, 6, 12), day, constants, berlin, berlin.timeZone()), 1440);
  // This overload takes the hour height directly; the 59 seconds are dropped, leaving 13.75 hours.
  EXPECT_DOUBLE_EQ(CalendarGeometry::yForHourMinute(at(berlin, 2025, 6, 11, 13, 45, 59), berlin, 60), 13.75 * 60);
  EXPECT_DOUBLE_EQ(CalendarGeometry::yForTime(at(berlin, 2025, 6, 11, 2), day, {.hourRowHeight = 30}, berlin,
                                              berlin.timeZone()),
                   60);
}

TEST(CalendarGeometry, DayIndicesContentAndConstants) {
  const Calendar calendar = calendarIn("Europe/Berlin");
  const Date base = at(calendar, 2025, 6, 11);
  EXPECT_EQ(CalendarGeometry::dayIndex(base, base, calendar), 0);
  // Three hours before the base is 21:00 on the previous day, yet the index is 0 because less than
  // a whole day separates them. Pass starts of days when earlier days must come out negative.
  EXPECT_EQ(CalendarGeometry::dayIndex(base.addingTimeInterval(-3 * 3600), base, calendar), 0);
  EXPECT_EQ(CalendarGeometry::dayIndex(at(calendar, 2025, 6, 10), base, calendar), -1);
  EXPECT_EQ(CalendarGeometry::dayIndex(at(calendar, 2026, 6, 11), base, calendar), 365);
  EXPECT_EQ(CalendarGeometry::dayIndex(at(calendar, 2025, 10, 27), base, calendar), 138);  // across autumn's 25 hours
  EXPECT_EQ(CalendarGeometry::xForDayIndex(-2, 220), -440);
  // The zone argument decides, not the calendar's own zone. 00:30 on 11 June in Berlin is 22:30 on
  // 10 June in UTC, so the UTC day that starts is the 10th.
  EXPECT_EQ(CalendarGeometry::startOfDay(at(calendar, 2025, 6, 11, 0, 30), calendar, zone("UTC")),
            at(calendarIn("UTC"), 2025, 6, 10));
  // The height is the all-day strip plus 24 hour rows: 32 + 24 * 60 = 1472. Without the strip 1440
  // remains.
  EXPECT_EQ(CalendarGeometry::contentSize(3650, {}), QSizeF(3650 * 220, 1472));
  EXPECT_EQ(CalendarGeometry::contentSize(7, {.allDayHeight = 0}), QSizeF(1540, 1440));

  const CalendarGeometryConstants standard{};
  EXPECT_EQ(standard, (CalendarGeometryConstants{220, 32, 60, 1}));
  EXPECT_NE(standard, (CalendarGeometryConstants{220, 32, 60, 2}));
  // NaN is unequal to itself, so constants holding one differ even from an identical set. Code
  // that looks for changes by comparing them would see one each time.
  EXPECT_NE((CalendarGeometryConstants{std::nan(""), 32, 60, 1}), (CalendarGeometryConstants{std::nan(""), 32, 60, 1}));
  EXPECT_DOUBLE_EQ((CalendarGeometryConstants{.hourRowHeight = 90}).pointsPerMinute(), 1.5);
}

}  // namespace
}  // namespace Vorna
