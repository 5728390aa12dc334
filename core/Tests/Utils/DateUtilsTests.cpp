/*
 * Checks week starts, day labels, deadline texts and time windows against a fixed calendar. The
 * functions tested here take the current moment and the calendar as arguments where they need
 * them, so the results do not depend on the machine's clock or zone.
 */
#include "core/Sources/Utils/DateUtils.hpp"

#include <gmock/gmock.h>

namespace {

using Platform::Calendar;
using Platform::Date;

// Weekday 1 is Sunday and 2 is Monday. The zone lookup is dereferenced unchecked, so the
// identifier must exist in the zone data.
Calendar berlin(int firstWeekday = 1) {
  Calendar calendar(*Platform::TimeZone::fromIdentifier("Europe/Berlin"), Platform::Locale("en_US"));
  calendar.setFirstWeekday(firstWeekday);
  return calendar;
}

// Reads the parts as wall-clock time in the calendar's zone. The result is dereferenced unchecked,
// so the parts must form a real date.
Date at(const Calendar& calendar, int year, int month, int day, int hour = 0, int minute = 0) {
  Platform::DateComponents components;
  components.year = year;
  components.month = month;
  components.day = day;
  components.hour = hour;
  components.minute = minute;
  return *calendar.dateFrom(components);
}

TEST(DateUtilsWeeks, StartOfWeekIsAlwaysSunday) {
  // A calendar that starts on Monday must give the same answer. 5 June 2024 is a Wednesday and
  // goes back to Sunday the 2nd; a Sunday goes back to its own midnight.
  for (const int firstWeekday : {1, 2}) {
    SCOPED_TRACE(firstWeekday);
    const Calendar calendar = berlin(firstWeekday);
    EXPECT_EQ(ZelCore::startOfWeek(at(calendar, 2024, 6, 5, 15), calendar), at(calendar, 2024, 6, 2));
    EXPECT_EQ(ZelCore::startOfWeek(at(calendar, 2024, 6, 2, 15), calendar), at(calendar, 2024, 6, 2));
  }
}

TEST(DateUtilsLabels, RelativeAndFriendlyTexts) {
  const Calendar calendar = berlin();
  const Date now = at(calendar, 2024, 6, 5, 12);  // a Wednesday
  struct Case {
    Date date;
    std::string label;
  };
  // The weekday name reaches seven days ahead, so 12 June is still "Wed" although today is a
  // Wednesday too. Eight days back, 28 May is given as a date.
  const std::vector<Case> labels = {
      {at(calendar, 2024, 6, 5, 8), "Today"},
      {at(calendar, 2024, 6, 4, 8), "Yesterday"},
      {at(calendar, 2024, 6, 6, 8), "Thu"},
      {at(calendar, 2024, 6, 3, 8), "Mon"},
      {at(calendar, 2024, 6, 12, 8), "Wed"},
      {at(calendar, 2024, 5, 28, 8), "28/05"},
      // Outside this year the day and month alone would name another day: the year follows.
      {at(calendar, 2030, 10, 12, 8), "12/10/2030"},
      {at(calendar, 2023, 12, 31, 8), "31/12/2023"},
  };
  for (const Case& c : labels) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ZelCore::relativeDayLabel(c.date, now, calendar), c.label);
  }
  EXPECT_EQ(ZelCore::friendlyDayText(at(calendar, 2024, 6, 6, 8), true, false, now, calendar), "Tomorrow");
  // With the first flag false even tomorrow is written as a date.
  EXPECT_EQ(ZelCore::friendlyDayText(at(calendar, 2024, 6, 6, 8), false, false, now, calendar), "06/06");
  EXPECT_EQ(ZelCore::friendlyDayText(at(calendar, 2024, 6, 8, 8), true, false, now, calendar), "Sat");
  // Five days ahead is already a date here, while relativeDayLabel would still name the weekday.
  EXPECT_EQ(ZelCore::friendlyDayText(at(calendar, 2024, 6, 10, 8), true, false, now, calendar), "10/06");
  EXPECT_EQ(ZelCore::friendlyDayText(at(calendar, 2025, 1, 2, 8), true, false, now, calendar), "02/01/2025");
  EXPECT_EQ(ZelCore::friendlyDayText(at(calendar, 2023, 6, 6, 8), false, false, now, calendar), "06/06/2023");
  EXPECT_EQ(ZelCore::timeString(at(calendar, 2024, 6, 10, 8, 5), calendar), "08:05");
  EXPECT_EQ(ZelCore::weekdayName(now, calendar), "Wednesday");
  EXPECT_EQ(ZelCore::ordinalDayString(at(calendar, 2024, 6, 22), calendar), "22nd");
}

TEST(DateUtilsLabels, DeadlineText) {
  const Calendar calendar = berlin();
  const Date now = at(calendar, 2024, 6, 5, 12);
  // Days are counted by calendar date, not in blocks of 24 hours: 23:59 yesterday is only about
  // twelve hours before now, yet it is one day due.
  EXPECT_EQ(ZelCore::DeadlineDisplayFormatter::text(at(calendar, 2024, 6, 4, 23, 59), now, calendar), "1 day due");
  EXPECT_EQ(ZelCore::DeadlineDisplayFormatter::text(at(calendar, 2024, 6, 3, 9), now, calendar), "2 days due");
  EXPECT_EQ(ZelCore::DeadlineDisplayFormatter::text(at(calendar, 2024, 6, 5, 20), now, calendar), "Today");
}

TEST(DateUtilsTimes, WindowsAndCombinations) {
  const Date now(1000000);
  EXPECT_TRUE(ZelCore::isWithinLastMinutes(now.addingTimeInterval(-4 * 60), 5, now));
  // The far edge belongs to the window: exactly five minutes ago counts. A moment in the future
  // does not.
  EXPECT_TRUE(ZelCore::isWithinLastMinutes(now.addingTimeInterval(-5 * 60), 5, now));
  EXPECT_FALSE(ZelCore::isWithinLastMinutes(now.addingTimeInterval(-6 * 60), 5, now));
  EXPECT_FALSE(ZelCore::isWithinLastMinutes(now.addingTimeInterval(60), 5, now));

  const Calendar calendar = berlin();
  // Berlin moves its clocks from 02:00 to 03:00 on this day. Adding 14.5 hours to midnight would
  // land on 15:30, so the time has to be set as wall-clock time.
  EXPECT_EQ(ZelCore::combiningTime("14:30", "HH:mm", at(calendar, 2024, 3, 31, 9), calendar),
            at(calendar, 2024, 3, 31, 14, 30));
  EXPECT_FALSE(ZelCore::combiningTime("half past", "HH:mm", now, calendar).has_value());
  // Exactly one year counts; an hour short of it does not.
  EXPECT_TRUE(ZelCore::isAtLeastOneYearAgo(at(calendar, 2023, 6, 5, 12), at(calendar, 2024, 6, 5, 12), calendar));
  EXPECT_FALSE(ZelCore::isAtLeastOneYearAgo(at(calendar, 2023, 6, 5, 13), at(calendar, 2024, 6, 5, 12), calendar));
  // The UTC day, whatever the user's zone: 00:30 in Berlin is still the day before in UTC.
  EXPECT_EQ(ZelCore::startOfUTCDay(at(calendar, 2024, 6, 5, 0, 30)),
            Date::fromTimeIntervalSince1970(1717459200));  // 2024-06-04T00:00:00Z
}

}  // namespace
