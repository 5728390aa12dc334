/*
 * Checks calendar arithmetic against instants worked out by hand and written in UTC, mostly as
 * tables run through one loop. Local calendars come from calendarIn, the rest use the shared UTC
 * one. The zones and dates are picked around clock changes, month ends and leap years, where
 * adding seconds and adding calendar units part ways. Only the autoupdating test changes the
 * process-wide zone, and it must put it back for the tests that follow.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Base/Calendar.hpp"
#include "platform/Tests/Base/DateTestSupport.hpp"

namespace Platform {
namespace {

using Testing::utc;

using Component = Calendar::Component;

// The zone is dereferenced unchecked, so the identifier must be one that fromIdentifier knows. The
// locale matters for the first weekday and the symbols.
Calendar calendarIn(const char* zone, const char* locale = "en_US") {
  return Calendar(*TimeZone::fromIdentifier(zone), Locale(locale));
}

TEST(Calendar, StartOfDayIsTheFirstInstantOfTheDayAlsoWhenMidnightIsSkippedOrRepeated) {
  struct Case {
    const char* zone;
    Date inside;
    Date expectedStart;
  };
  // Each start is local midnight minus the offset in force at that moment. Berlin on 31 March
  // still has +01:00 at midnight, so the day starts at 23:00 UTC the evening before. Havana has
  // midnight at 04:00 UTC and again at 05:00 UTC, and the earlier one counts.
  const Case cases[] = {
      {"Europe/Berlin", utc(2024, 3, 31, 12), utc(2024, 3, 30, 23)},    // CET midnight
      {"Europe/Berlin", utc(2024, 10, 27, 12), utc(2024, 10, 26, 22)},  // CEST midnight
      {"America/New_York", utc(2024, 3, 10, 12), utc(2024, 3, 10, 5)},  // EST midnight
      {"America/New_York", utc(2024, 11, 3, 12), utc(2024, 11, 3, 4)},  // EDT midnight
      // Clocks jump from 24:00 to 01:00: the day begins at 01:00 -03.
      {"America/Santiago", utc(2024, 9, 8, 15), utc(2024, 9, 8, 4)},
      // Clocks fall back from 01:00 to 00:00: the day begins at the first midnight.
      {"America/Havana", utc(2024, 11, 3, 15), utc(2024, 11, 3, 4)},
      {"UTC", utc(2024, 2, 29, 23, 59, 59), utc(2024, 2, 29)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    const auto calendar = calendarIn(c.zone);
    EXPECT_EQ(calendar.startOfDay(c.inside), c.expectedStart);
    // The start must map to itself, or repeated calls would drift to earlier days.
    EXPECT_EQ(calendar.startOfDay(c.expectedStart), c.expectedStart);
    // The instant before the start belongs to the day before.
    EXPECT_FALSE(calendar.isDateInSameDayAs(c.expectedStart.addingTimeInterval(-1), c.inside));
  }
}

TEST(Calendar, DaysAcrossDaylightSavingChangesAreCalendarDaysOf23Or25Hours) {
  struct Case {
    const char* zone;
    Date dayBefore;  // local midnight of the day before the change
    Date dayStart;   // the first instant of the day of the change
    double hours;
  };
  // The hours follow from the starts: Berlin's 31 March runs from 23:00 UTC to 22:00 UTC the next
  // evening, 23 hours, because its end already has the summer offset.
  const Case cases[] = {
      {"Europe/Berlin", utc(2024, 3, 29, 23), utc(2024, 3, 30, 23), 23},
      {"Europe/Berlin", utc(2024, 10, 25, 22), utc(2024, 10, 26, 22), 25},
      {"America/New_York", utc(2024, 3, 9, 5), utc(2024, 3, 10, 5), 23},
      {"America/New_York", utc(2024, 11, 2, 4), utc(2024, 11, 3, 4), 25},
      {"America/Santiago", utc(2024, 9, 7, 4), utc(2024, 9, 8, 4), 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    const auto calendar = calendarIn(c.zone);
    // Twelve hours after the start is well inside the day even when it has only 23 hours.
    const auto day =
        calendar.dateInterval(Component::day, c.dayStart.addingTimeInterval(3600 * 12));
    ASSERT_TRUE(day);
    EXPECT_EQ(day->start, c.dayStart);
    EXPECT_DOUBLE_EQ(day->duration / 3600, c.hours);
    // Midnight plus one day is the start of the next day, whatever the clocks did.
    EXPECT_EQ(calendar.dateByAdding(Component::day, 1, c.dayBefore), c.dayStart);
    const auto next = calendar.dateByAdding(Component::day, 1, c.dayStart);
    ASSERT_TRUE(next);
    // Adding a day keeps the time of day, and Santiago's day starts at 01:00. The sum is therefore
    // 01:00 on 9 September, an hour past the end of the interval, and has to be taken back to the
    // start of its day.
    EXPECT_EQ(calendar.startOfDay(*next), day->end());
    EXPECT_EQ(calendar.dateComponents({Component::day}, c.dayBefore, c.dayStart).day, 1);
  }
}

TEST(Calendar, AddingADayAcrossAChangeKeepsTheTimeOfDay) {
  const auto berlin = calendarIn("Europe/Berlin");
  // 30 March 2024 09:30 CET to 31 March 09:30 CEST: 23 hours later.
  const auto before = utc(2024, 3, 30, 8, 30);
  const auto after = berlin.dateByAdding(Component::day, 1, before);
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, utc(2024, 3, 31, 7, 30));
  // 07:30 UTC is 09:30 at +02:00. Adding 86400 seconds would have given 10:30.
  EXPECT_EQ(berlin.component(Component::hour, *after), 9);
  // Adding hours is absolute time.
  EXPECT_EQ(berlin.dateByAdding(Component::hour, 24, before), utc(2024, 3, 31, 8, 30));
  // The difference in days is one calendar day, though only 23 hours passed.
  EXPECT_EQ(berlin.dateComponents({Component::day}, before, *after).day, 1);
  EXPECT_EQ(berlin.dateComponents({Component::hour}, before, *after).hour, 23);
}

TEST(Calendar, MonthArithmeticPinsMonthEndsAndKnowsLeapYears) {
  const auto& calendar = Calendar::gregorianUTC();
  struct Case {
    Date from;
    Component unit;
    int amount;
    Date expected;
  };
  // A day that the target month lacks is pinned to that month's last day and does not spill over:
  // 31 January plus one month is 29 February in 2024 and 28 February in 2023. Month 1 plus 13
  // carries into the next year as February 2025.
  const Case cases[] = {
      {utc(2024, 1, 31), Component::month, 1, utc(2024, 2, 29)},
      {utc(2023, 1, 31), Component::month, 1, utc(2023, 2, 28)},
      {utc(2024, 3, 31), Component::month, -1, utc(2024, 2, 29)},
      {utc(2024, 2, 29), Component::year, 1, utc(2025, 2, 28)},
      {utc(2024, 2, 29), Component::year, 4, utc(2028, 2, 29)},
      {utc(2024, 12, 31, 10), Component::day, 1, utc(2025, 1, 1, 10)},
      {utc(2024, 5, 1), Component::weekOfYear, 2, utc(2024, 5, 15)},
      {utc(2024, 1, 1), Component::month, 13, utc(2025, 2, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.timeIntervalSinceReferenceDate());
    EXPECT_EQ(calendar.dateByAdding(c.unit, c.amount, c.from), c.expected);
  }
  DateComponents monthAndDay;
  monthAndDay.month = 1;
  monthAndDay.day = 1;
  // One month takes 31 January to the pinned 29 February, and the one day then leads to 1 March.
  EXPECT_EQ(calendar.dateByAdding(monthAndDay, utc(2024, 1, 31)), utc(2024, 3, 1));
  // The upper bound is exclusive: {1, 30} stands for days 1 to 29.
  EXPECT_EQ(calendar.range(Component::day, Component::month, utc(2024, 2, 10)),
            (Calendar::Range{1, 30}));
  EXPECT_EQ(calendar.range(Component::day, Component::month, utc(2023, 2, 10)),
            (Calendar::Range{1, 29}));
  EXPECT_EQ(calendar.range(Component::day, Component::month, utc(2023, 4, 10)),
            (Calendar::Range{1, 31}));
  EXPECT_EQ(calendar.range(Component::day, Component::year, utc(2024, 4, 10))->count(), 366);
  // A century year is a leap year only when 400 divides it, so 1900 has 365 days and 2000 has 366.
  EXPECT_EQ(calendar.range(Component::day, Component::year, utc(1900, 4, 10))->count(), 365);
  EXPECT_EQ(calendar.range(Component::day, Component::year, utc(2000, 4, 10))->count(), 366);
  EXPECT_EQ(calendar.ordinality(Component::day, Component::year, utc(2024, 12, 31)), 366);
}

TEST(Calendar, ArithmeticKeepsTheFractionOfASecond) {
  const auto& calendar = Calendar::gregorianUTC();
  // The number counts seconds from 1 January 2001, 00:00 UTC. 123456 seconds are one day,
  // 10:17:36, hence 2 January.
  const Date start(123456.789012345);
  const auto later = calendar.dateByAdding(Component::month, 1, start);
  // 2 January 2001 plus one month is 31 days later, to the last bit.
  EXPECT_EQ(later, start.addingTimeInterval(31 * 86400.0));
  EXPECT_EQ(calendar.component(Component::nanosecond, Date(0.25)), 250'000'000);
  // Instants before the reference date round down, not toward zero; cutting -0.25 to 0 would
  // report second 0 of the wrong minute.
  EXPECT_EQ(calendar.component(Component::second, Date(-0.25)), 59);  // 31 Dec 2000 23:59:59.75
}

TEST(Calendar, DifferencesAreTruncatedTowardZeroLargestUnitFirst) {
  const auto& calendar = Calendar::gregorianUTC();
  struct Case {
    Date from;
    Date to;
    Calendar::Components units;
    DateComponents expected;
  };
  // Units left empty here must also be empty in the result, while a unit that was asked for and
  // came out as nothing is 0.
  const auto parts = [](std::optional<int> y, std::optional<int> m, std::optional<int> d) {
    DateComponents out;
    out.year = y;
    out.month = m;
    out.day = d;
    return out;
  };
  // 10 January 10:00 to 13 January 09:00 is 2 days and 23 hours, so 2, and backwards -2, not -3.
  // With months and days, the whole months are taken first: 31 January to 1 March is one month, up
  // to 29 February, and one day. 29 February 2020 to 28 February 2024 is one day short of four
  // years.
  const Case cases[] = {
      {utc(2024, 1, 10, 10), utc(2024, 1, 13, 9), {Component::day}, parts({}, {}, 2)},
      {utc(2024, 1, 13, 9), utc(2024, 1, 10, 10), {Component::day}, parts({}, {}, -2)},
      // Consistent with adding: 31 January plus one month is 29 February.
      {utc(2024, 1, 31), utc(2024, 2, 29), {Component::month}, parts({}, 1, {})},
      {utc(2024, 1, 31), utc(2024, 2, 28), {Component::month, Component::day}, parts({}, 0, 28)},
      {utc(2024, 1, 31), utc(2024, 3, 1), {Component::month, Component::day}, parts({}, 1, 1)},
      {utc(2020, 2, 29), utc(2024, 2, 28), {Component::year}, parts(3, {}, {})},
      {utc(2020, 2, 29),
       utc(2024, 2, 29),
       {Component::year, Component::month, Component::day},
       parts(4, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.timeIntervalSinceReferenceDate());
    EXPECT_EQ(calendar.dateComponents(c.units, c.from, c.to), c.expected);
  }
  // Twenty days are two full weeks, and the six days left over are dropped.
  EXPECT_EQ(calendar.dateComponents({Component::weekOfYear}, utc(2024, 1, 1), utc(2024, 1, 21))
                .weekOfYear,
            2);
}

TEST(Calendar, DayAndWeekCountsAgreeWithSteppingTheCalendar) {
  // Days and weeks alone are counted on the wall clock; with an hour asked as well, ICU steps the
  // calendar. Both must agree around the changes, on either side of them, both ways.
  for (const char* zone : {"Europe/Berlin", "America/New_York", "America/Santiago"}) {
    SCOPED_TRACE(zone);
    const auto calendar = calendarIn(zone);
    // The second anchor is 01:30 in New York, half an hour before its clocks jump. The third is
    // 00:45 in Santiago, a time of day that does not exist there on the next day.
    for (const auto anchor :
         {utc(2024, 3, 9, 23), utc(2024, 3, 10, 6, 30), utc(2024, 9, 7, 4, 45)}) {
      // Steps of 13 hours shift the time of day each time and pass through all 24 hours in 24
      // steps. They reach from about 81 days before the anchor to about 135 days after it, over
      // changes in both directions.
      for (int step = -150; step < 250; ++step) {
        const auto other = anchor.addingTimeInterval(step * 13 * 3600.0 + 0.25);
        // Truncation toward zero makes the backward count a case of its own, not something the
        // forward one proves.
        for (const auto& [from, to] : {std::pair{anchor, other}, std::pair{other, anchor}}) {
          const auto fast =
              calendar.dateComponents({Component::weekOfYear, Component::day}, from, to);
          const auto stepped = calendar.dateComponents(
              {Component::weekOfYear, Component::day, Component::hour}, from, to);
          // ASSERT ends the test at the first mismatch; the loops make 7200 comparisons of each
          // unit, and the step is printed to find the pair again.
          ASSERT_EQ(fast.weekOfYear, stepped.weekOfYear) << step;
          ASSERT_EQ(fast.day, stepped.day) << step;
        }
      }
    }
  }
}

TEST(Calendar, ComponentsOfADateAreTheWallClockOfItsZone) {
  const auto newYork = calendarIn("America/New_York");
  // 03:04:05 UTC on 1 March is 22:04:05 on 29 February at -05:00, so the day and the month differ
  // from UTC too. Weekdays count from Sunday as 1.
  const auto parts = newYork.dateComponents(
      {Component::era, Component::year, Component::month, Component::day, Component::hour,
       Component::minute, Component::second, Component::weekday, Component::weekdayOrdinal},
      utc(2024, 3, 1, 3, 4, 5));
  EXPECT_EQ(parts.era, 1);
  EXPECT_EQ(parts.year, 2024);
  EXPECT_EQ(parts.month, 2);
  EXPECT_EQ(parts.day, 29);
  EXPECT_EQ(parts.hour, 22);
  EXPECT_EQ(parts.minute, 4);
  EXPECT_EQ(parts.second, 5);
  EXPECT_EQ(parts.weekday, 5);         // Thursday
  EXPECT_EQ(parts.weekdayOrdinal, 5);  // the fifth Thursday of February 2024
  // A unit that was not asked for stays empty.
  EXPECT_FALSE(parts.weekOfYear);
}

TEST(Calendar, ComposingIsLenient) {
  const auto& calendar = Calendar::gregorianUTC();
  struct Case {
    int year, month, day, hour;
    Date expected;
  };
  // Values out of range carry over instead of being pinned as in adding: 31 February 2024 lies two
  // days past the 29th and becomes 2 March. Zero counts as one before the first, so month 0 is
  // December of the year before and day 0 the last day of the previous month.
  const Case cases[] = {
      {2023, 2, 29, 0, utc(2023, 3, 1)}, {2024, 2, 31, 0, utc(2024, 3, 2)},
      {2024, 4, 31, 0, utc(2024, 5, 1)}, {2024, 13, 1, 0, utc(2025, 1, 1)},
      {2024, 0, 1, 0, utc(2023, 12, 1)}, {2024, 1, 0, 0, utc(2023, 12, 31)},
      {2024, 1, 1, 24, utc(2024, 1, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour);
    DateComponents parts;
    parts.year = c.year;
    parts.month = c.month;
    parts.day = c.day;
    parts.hour = c.hour;
    EXPECT_EQ(calendar.dateFrom(parts), c.expected);
  }
  // The n-th weekday of a month: the fourth Thursday of November 2024.
  DateComponents thanksgiving;
  // No day is set, so weekday and ordinal decide it: the Thursdays are 7, 14, 21 and 28 November.
  thanksgiving.year = 2024;
  thanksgiving.month = 11;
  thanksgiving.weekday = 5;
  thanksgiving.weekdayOrdinal = 4;
  EXPECT_EQ(calendar.dateFrom(thanksgiving), utc(2024, 11, 28));
  // A wall time skipped by a change moves forward by the gap.
  DateComponents skipped;
  skipped.year = 2024;
  skipped.month = 3;
  skipped.day = 31;
  skipped.hour = 2;
  skipped.minute = 30;
  // 02:30 read with the old offset +01:00 is 01:30 UTC, which the clock shows as 03:30.
  // dateBySettingHour treats the same gap differently and gives 03:00.
  EXPECT_EQ(calendarIn("Europe/Berlin").dateFrom(skipped), utc(2024, 3, 31, 1, 30));
}

TEST(Calendar, WeeksStartOnTheFirstWeekday) {
  struct Case {
    const char* locale;
    std::optional<int> firstWeekday;
    int expectedFirstWeekday;
    Date expectedStart;  // of the week holding Wednesday 13 March 2024
  };
  // The locale decides unless the case sets a first weekday. 9 wraps to 2, as (9 - 1) % 7 + 1 = 2.
  const Case cases[] = {
      {"en_US", {}, 1, utc(2024, 3, 10)}, {"de_DE", {}, 2, utc(2024, 3, 11)},
      {"en_US", 2, 2, utc(2024, 3, 11)},  {"de_DE", 1, 1, utc(2024, 3, 10)},
      {"en_US", 4, 4, utc(2024, 3, 13)},  // a week from Wednesday holds its Wednesday first
      {"en_US", 9, 2, utc(2024, 3, 11)},  // out of range wraps around
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    auto calendar = calendarIn("UTC", c.locale);
    if (c.firstWeekday)
      calendar.setFirstWeekday(*c.firstWeekday);
    EXPECT_EQ(calendar.firstWeekday(), c.expectedFirstWeekday);
    const auto week = calendar.dateInterval(Component::weekOfYear, utc(2024, 3, 13, 15));
    ASSERT_TRUE(week);
    EXPECT_EQ(week->start, c.expectedStart);
    EXPECT_EQ(week->duration, 7 * 86400.0);
    // The end is exclusive: one second before it is still in the week, the end itself opens the
    // next one.
    EXPECT_TRUE(calendar.isDateEqualTo(c.expectedStart, week->end().addingTimeInterval(-1),
                                       Component::weekOfYear));
    EXPECT_FALSE(calendar.isDateEqualTo(c.expectedStart, week->end(), Component::weekOfYear));
  }
  // A Sunday belongs to the week before in a Monday-first calendar.
  auto mondayFirst = calendarIn("UTC");
  mondayFirst.setFirstWeekday(2);
  EXPECT_EQ(mondayFirst.dateInterval(Component::weekOfYear, utc(2024, 3, 17))->start,
            utc(2024, 3, 11));
  EXPECT_EQ(calendarIn("UTC").dateInterval(Component::weekOfYear, utc(2024, 3, 17))->start,
            utc(2024, 3, 17));
  // The ordinal follows the week's own order, so Sunday is 7th here although its weekday number is
  // 1.
  EXPECT_EQ(mondayFirst.ordinality(Component::weekday, Component::weekOfYear, utc(2024, 3, 17)), 7);
}

TEST(Calendar, AWeekAcrossAChangeIsSevenCalendarDays) {
  auto berlin = calendarIn("Europe/Berlin", "de_DE");
  // The German locale starts the week on Monday. This one ends on 1 April at 00:00 CEST, which is
  // 22:00 UTC on 31 March, so it has 167 hours.
  const auto week = berlin.dateInterval(Component::weekOfYear, utc(2024, 3, 28, 12));
  ASSERT_TRUE(week);
  EXPECT_EQ(week->start, utc(2024, 3, 24, 23));  // Monday 25 March, 00:00 CET
  EXPECT_EQ(week->duration, 7 * 86400.0 - 3600);
}

TEST(Calendar, MonthAndYearIntervals) {
  const auto berlin = calendarIn("Europe/Berlin");
  const auto month = berlin.dateInterval(Component::month, utc(2024, 3, 15));
  ASSERT_TRUE(month);
  EXPECT_EQ(month->start, utc(2024, 2, 29, 23));
  // The two ends have different offsets: March starts at 23:00 UTC under +01:00 and ends at 22:00
  // UTC under +02:00.
  EXPECT_EQ(month->end(), utc(2024, 3, 31, 22));
  const auto year = berlin.dateInterval(Component::year, utc(2024, 7, 1));
  ASSERT_TRUE(year);
  EXPECT_EQ(year->start, utc(2023, 12, 31, 23));
  EXPECT_EQ(year->end(), utc(2024, 12, 31, 23));
  // The hour a change repeats: each of the two 02:xx hours is its own hour.
  const auto firstTwo = berlin.dateInterval(Component::hour, utc(2024, 10, 27, 0, 30));
  const auto secondTwo = berlin.dateInterval(Component::hour, utc(2024, 10, 27, 1, 30));
  ASSERT_TRUE(firstTwo && secondTwo);
  EXPECT_EQ(firstTwo->start, utc(2024, 10, 27, 0));
  EXPECT_EQ(secondTwo->start, utc(2024, 10, 27, 1));
}

TEST(Calendar, SameDayTestsFollowTheZone) {
  const auto berlin = calendarIn("Europe/Berlin");
  const auto& utcCalendar = Calendar::gregorianUTC();
  const auto lateEvening = utc(2024, 6, 1, 22, 30);  // 00:30 on 2 June in Berlin
  const auto morning = utc(2024, 6, 2, 6);
  EXPECT_TRUE(berlin.isDateInSameDayAs(lateEvening, morning));
  EXPECT_FALSE(utcCalendar.isDateInSameDayAs(lateEvening, morning));
  const auto now = Date::now();
  EXPECT_TRUE(berlin.isDateInToday(now));
  // Tomorrow and yesterday are made with calendar days, because 86400 seconds could miss the day
  // around a clock change.
  EXPECT_TRUE(berlin.isDateInTomorrow(*berlin.dateByAdding(Component::day, 1, now)));
  EXPECT_TRUE(berlin.isDateInYesterday(*berlin.dateByAdding(Component::day, -1, now)));
  EXPECT_FALSE(berlin.isDateInToday(*berlin.dateByAdding(Component::day, -1, now)));
  EXPECT_TRUE(berlin.isDateInWeekend(utc(2024, 6, 1, 12)));
  EXPECT_FALSE(berlin.isDateInWeekend(utc(2024, 6, 3, 12)));
  // In Berlin these are 00:30 and 08:00 on 2 June. Comparing by day ignores the time below it,
  // comparing by hour does not.
  EXPECT_EQ(berlin.compare(lateEvening, morning, Component::day), std::strong_ordering::equal);
  EXPECT_EQ(berlin.compare(lateEvening, morning, Component::hour), std::strong_ordering::less);
}

TEST(Calendar, SettingATimeOfDayTakesTheNextExistingTimeAndTheFirstOfTwo) {
  const auto berlin = calendarIn("Europe/Berlin");
  struct Case {
    Date day;
    int hour, minute;
    Date expected;
  };
  // The search covers the whole local day, not just the time after the given instant: from 14:00
  // in Berlin, 09:00 goes back to 07:00 UTC on the same day.
  const Case cases[] = {
      {utc(2024, 6, 1, 12), 9, 0, utc(2024, 6, 1, 7)},
      {utc(2024, 3, 31, 12), 2, 30, utc(2024, 3, 31, 1)},        // skipped: 03:00 CEST
      {utc(2024, 10, 27, 12), 2, 30, utc(2024, 10, 27, 0, 30)},  // repeated: the first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(berlin.dateBySettingHour(c.hour, c.minute, 0, c.day), c.expected);
  }
  // Hour 24 is refused here, whereas dateFrom carries it into the next day.
  EXPECT_FALSE(berlin.dateBySettingHour(24, 0, 0, utc(2024, 6, 1)));
}

TEST(Calendar, NextDateMatchingComponents) {
  const auto& calendar = Calendar::gregorianUTC();
  // An empty field does not restrict the match. Fields smaller than the smallest one given come
  // out as zero, so hour 11 alone means 11:00:00.
  const auto matching = [](std::optional<int> weekday, std::optional<int> hour,
                           std::optional<int> minute, std::optional<int> second) {
    DateComponents out;
    out.weekday = weekday;
    out.hour = hour;
    out.minute = minute;
    out.second = second;
    return out;
  };
  // Wednesday 13 March 2024, 10:15:30.
  const auto start = utc(2024, 3, 13, 10, 15, 30);
  EXPECT_EQ(calendar.nextDate(start, matching(2, 9, 0, {})), utc(2024, 3, 18, 9));
  // Weekday 4 is the starting Wednesday itself, but its 09:00 has passed at 10:15:30, so the match
  // is a week later. With 11:00 the same day still serves.
  EXPECT_EQ(calendar.nextDate(start, matching(4, 9, 0, {})), utc(2024, 3, 20, 9));
  EXPECT_EQ(calendar.nextDate(start, matching(4, 11, {}, {})), utc(2024, 3, 13, 11));
  EXPECT_EQ(calendar.nextDate(start, matching({}, {}, {}, 0)), utc(2024, 3, 13, 10, 16));
  EXPECT_EQ(calendar.nextDate(start, matching({}, {}, 0, {})), utc(2024, 3, 13, 11));
  // The match must lie strictly after the start, so 09:00 on the dot moves to the next day.
  EXPECT_EQ(calendar.nextDate(utc(2024, 3, 13, 9), matching({}, 9, {}, {})), utc(2024, 3, 14, 9));
  // Unlike nextDate, dateBySetting gives back a date that already has the value, and searches
  // forward only when it does not.
  EXPECT_EQ(calendar.dateBySetting(Component::second, 0, utc(2024, 1, 1, 5, 6)),
            utc(2024, 1, 1, 5, 6));
  EXPECT_EQ(calendar.dateBySetting(Component::second, 0, start), utc(2024, 3, 13, 10, 16));
  DateComponents leapDay;
  leapDay.month = 2;
  leapDay.day = 29;
  // The search has to run almost four years ahead, since the leap day of 2024 has just passed.
  EXPECT_EQ(calendar.nextDate(utc(2024, 3, 1), leapDay), utc(2028, 2, 29));
  DateComponents secondTuesday;
  secondTuesday.weekday = 3;
  secondTuesday.weekdayOrdinal = 2;
  // The second Tuesday of March was the 12th, the day before the start, so April's is the next: 2
  // April, then 9 April.
  EXPECT_EQ(calendar.nextDate(start, secondTuesday), utc(2024, 4, 9));
  DateComponents unsupported;
  unsupported.weekOfYear = 3;
  // A field the search cannot match on gives no date instead of being ignored.
  EXPECT_FALSE(calendar.nextDate(start, unsupported));
  // 09:00 that a change skips gives the next existing time.
  const auto newYork = calendarIn("America/New_York");
  // The start is 07:00 EST, after that day's 02:30, so the next candidate is 10 March. There 02:30
  // falls in the gap, and 03:00 EDT, 07:00 UTC, is taken.
  EXPECT_EQ(newYork.nextDate(utc(2024, 3, 9, 12), matching({}, 2, 30, {})), utc(2024, 3, 10, 7));
}

TEST(Calendar, AutoupdatingCalendarFollowsTheSystemZone) {
  // Made before the zone is set, so the hours below can only be right if the calendar looks the
  // zone up on use.
  const auto calendar = Calendar::autoupdatingCurrent();
  const auto noon = utc(2024, 6, 1, 12);
  TimeZone::setProcessDefault(TimeZone::fromIdentifier("Asia/Tokyo"));
  EXPECT_EQ(calendar.component(Component::hour, noon), 21);
  // current() keeps the zone of this moment: it still shows Tokyo's 21 after the default has moved
  // to New York.
  const auto fixed = Calendar::current();
  TimeZone::setProcessDefault(TimeZone::fromIdentifier("America/New_York"));
  EXPECT_EQ(calendar.component(Component::hour, noon), 8);
  EXPECT_EQ(fixed.component(Component::hour, noon), 21);
  // The default belongs to the whole process. The checks above are EXPECTs, which go on after a
  // failure, so this reset is reached.
  TimeZone::setProcessDefault(std::nullopt);
}

TEST(Calendar, CalendarsOnOtherThreadsDoNotShareState) {
  // Each thread works its own ICU calendars; all must agree.
  const auto berlin = calendarIn("Europe/Berlin");
  std::vector<std::thread> threads;
  // One slot per thread: no two threads write the same int, so no lock is needed, and the slots
  // are read only after the joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        // 11:00 UTC is noon in Berlin in January. Adding up to 499 days reaches May 2025 over
        // three clock changes, and noon must remain noon.
        const auto day = berlin.dateByAdding(Component::day, i, utc(2024, 1, 1, 11));
        if (!day || berlin.component(Component::hour, *day) != 12)
          ++failures[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_THAT(failures, testing::Each(0));
}

TEST(Calendar, EqualityComparesZoneLocaleAndWeekSettings) {
  auto a = calendarIn("Europe/Berlin", "en_US");
  auto b = calendarIn("Europe/Berlin", "en_US");
  EXPECT_EQ(a, b);
  // Equality looks at the effective value, so setting what en_US already has makes no difference.
  b.setFirstWeekday(1);  // the locale's own value
  EXPECT_EQ(a, b);
  b.setFirstWeekday(2);
  EXPECT_NE(a, b);
  // Both zones keep the same clock in these years, yet the identifier counts.
  EXPECT_NE(a, calendarIn("Europe/Paris", "en_US"));
}

TEST(Calendar, SymbolsStartWithSundayAndJanuary) {
  const auto german = calendarIn("UTC", "de_DE");
  EXPECT_THAT(german.weekdaySymbols(),
              testing::ElementsAre("Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag",
                                   "Freitag", "Samstag"));
  EXPECT_EQ(calendarIn("UTC").shortStandaloneWeekdaySymbols().front(), "Sun");
  // The lists are indexed from 0 while components count from 1: March is month 3 and entry 2.
  EXPECT_EQ(calendarIn("UTC").monthSymbols().at(2), "March");
  EXPECT_EQ(calendarIn("UTC").amSymbol(), "AM");
}

}  // namespace
}  // namespace Platform
