/*
 * Checks the date arithmetic behind calendar events against tables of expected values. The helpers
 * build wall times and events in a chosen zone, and the first test runs them through
 * EventUtils::dayInterval once per zone. The second test covers layout measures whose calls take
 * no zone or calendar, so it pins the process default zone before reading any hour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna::EventDatesTesting {
namespace {

using Platform::Date;

// Holds the process-wide zone for one scope. The destructor sets nullopt rather than the zone
// found at construction, so pins must not be nested: the inner one would also end the outer.
struct ZonePin {
  explicit ZonePin(const char* zone) { Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier(zone)); }
  ~ZonePin() { Platform::TimeZone::setProcessDefault(std::nullopt); }
};

Platform::Calendar calendarIn(const char* zone) {
  return Platform::Calendar(*Platform::TimeZone::fromIdentifier(zone), Platform::Locale("en_US"));
}

// A wall time of March 2026 in the calendar's zone.
Date at(const Platform::Calendar& calendar, int day, int hour, int minute = 0, int second = 0) {
  Platform::DateComponents c;
  c.year = 2026;
  c.month = 3;
  c.day = day;
  c.hour = hour;
  c.minute = minute;
  c.second = second;
  return calendar.dateFrom(c).value();
}

// The google flag matters beyond labelling: with the same times, dayInterval gives a different end
// for a Google event than for a local one.
ZelCore::Event spanning(Date start, Date end, bool google, bool allDay = false) {
  ZelCore::Event e;
  e.startDate = start;
  e.endDate = end;
  e.isAllDay = allDay;
  e.source = google ? ZelCore::CalendarSource::googleCalendar("ann@x.com") : ZelCore::CalendarSource::appleCalendar();
  return e;
}

TEST(EventUtilsDates, DayIntervalEndsAfterTheEventsLastLocalDay) {
  // Kiritimati lies 14 hours ahead of UTC and Los Angeles behind it, so a day computed in UTC
  // instead of the zone would come out wrong in at least one pass.
  for (const char* zone : {"Europe/Berlin", "America/Los_Angeles", "Pacific/Kiritimati"}) {
    const auto calendar = calendarIn(zone);
    const auto tz = *Platform::TimeZone::fromIdentifier(zone);
    struct Row {
      const char* name;
      ZelCore::Event event;
      Date expected;
    };
    // The expected value is the midnight that closes the last day. A Google all-day end is
    // exclusive, so 3 to 5 March closes at 5 March 0:00. A local event ending on 4 March at 2:00
    // closes at 5 March 0:00, while the Google one closes with its start day, at 4 March 0:00. A
    // reversed local event follows its end, 3 March, and gives 4 March.
    const std::vector<Row> rows{
        {"timed, one day", spanning(at(calendar, 3, 10), at(calendar, 3, 11), true), at(calendar, 4, 0)},
        {"local all-day to 23:59:59", spanning(at(calendar, 3, 0), at(calendar, 3, 23, 59, 59), false, true), at(calendar, 4, 0)},
        {"Google all-day on local midnights", spanning(at(calendar, 3, 0), at(calendar, 5, 0), true, true), at(calendar, 5, 0)},
        {"Google all-day on noon anchors", spanning(EventUtils::allDayAnchor({2026, 3, 3}), EventUtils::allDayAnchor({2026, 3, 5}), true, true),
         at(calendar, 5, 0)},
        {"Google one all-day day", spanning(EventUtils::allDayAnchor({2026, 3, 3}), EventUtils::allDayAnchor({2026, 3, 4}), true, true),
         at(calendar, 4, 0)},
        {"local event to midnight", spanning(at(calendar, 3, 22), at(calendar, 5, 0), false), at(calendar, 5, 0)},
        {"local event past midnight", spanning(at(calendar, 3, 22), at(calendar, 4, 2), false), at(calendar, 5, 0)},
        {"Google event past midnight", spanning(at(calendar, 3, 22), at(calendar, 4, 2), true), at(calendar, 4, 0)},
        {"an end before the start", spanning(at(calendar, 5, 10), at(calendar, 3, 10), false), at(calendar, 4, 0)},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(zone) + ": " + row.name);
      // The calendar passed is deliberately in UTC while the expectation is in tz, so the zone
      // argument has to win.
      EXPECT_EQ(EventUtils::dayInterval(row.event, calendarIn("UTC"), tz), row.expected);
    }
  }
}

TEST(EventUtilsDates, GridMeasuresFollowTheHourHeight) {
  const ZonePin pin("Europe/Berlin");
  const auto calendar = calendarIn("Europe/Berlin");
  // The offsets fit hours times hour height, plus half the second argument, less 5: 9.5 * 60 + 10
  // - 5 = 575, and midnight with 0 gives -5.
  EXPECT_EQ(EventUtils::gridOffset(at(calendar, 3, 9, 30), 20, 60), 575);
  EXPECT_EQ(EventUtils::gridOffset(at(calendar, 3, 9, 30, 59), 20, 60), 575);  // seconds are ignored
  EXPECT_EQ(EventUtils::gridOffset(at(calendar, 3, 0), 0, 60), -5);
  EXPECT_EQ(EventUtils::fractionalHour(at(calendar, 3, 13, 45)), 13.75F);
  // 1.5 hours at 60 make 90, and the height comes out 2 smaller.
  EXPECT_EQ(EventUtils::eventHeight(1.5F, 60), 88);
  EXPECT_EQ(EventUtils::durationInHours(at(calendar, 3, 9), at(calendar, 3, 10, 30)), 1.5F);
  // A reversed pair stays negative instead of being clamped to zero.
  EXPECT_LT(EventUtils::durationInHours(at(calendar, 3, 10), at(calendar, 3, 9)), 0);
  struct Row {
    int count;
    double width;
    double expected;
  };
  // One column loses 8 from the full width, 200 to 192. Several columns share the width and lose 4
  // each: 210 / 3 - 4 = 66. Counts of zero and below are treated as one column, so -2 with 100
  // gives 92.
  for (const Row& row : std::vector<Row>{{1, 200, 192}, {3, 210, 66}, {0, 200, 192}, {-2, 100, 92}, {2, 100, 46}}) {
    SCOPED_TRACE(row.count);
    EXPECT_EQ(EventUtils::overlapColumnWidth(row.count, row.width), row.expected);
  }
}

}  // namespace
}  // namespace Vorna::EventDatesTesting
