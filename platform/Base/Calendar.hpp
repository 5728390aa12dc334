#pragma once

#include <compare>
#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Base/DateComponents.hpp"
#include "platform/Base/DateInterval.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Platform {

// The Gregorian calendar in a time zone and a locale, over ICU: where days, weeks, months and years
// begin and how dates move by calendar units. A plain value, cheap to copy and safe to use from any
// thread; the ICU calendars behind it are kept per thread, one per zone, locale and week settings.
//
// Arithmetic keeps the time of day across daylight-saving changes (a day later is the same wall
// time, not 86,400 s later), pins month ends (31 January plus one month is the last of February),
// and reports failure as an empty optional (dates beyond the calendar's range).
class Calendar {
 public:
  using Component = CalendarComponent;
  using Components = CalendarComponents;

  // A half-open range of component values, lowerBound ..< upperBound.
  struct Range {
    int lowerBound = 0;
    int upperBound = 0;
    int count() const { return upperBound - lowerBound; }
    bool operator==(const Range&) const = default;
  };

  Calendar(TimeZone timeZone, Locale locale);

  // The user's calendar as it is now: the system zone and the user's locale, fixed.
  static Calendar current();
  // The user's calendar that reads the system zone and locale anew on every use.
  static Calendar autoupdatingCurrent();
  // Gregorian in the current zone and locale, fixed; the same as `current()`.
  static Calendar gregorian() { return current(); }
  // The one process-wide Gregorian calendar in UTC (locale en_US_POSIX, weeks from Sunday), for
  // day arithmetic that must not follow the user's zone.
  static const Calendar& gregorianUTC();

  const TimeZone& timeZone() const { return timeZone_; }
  void setTimeZone(TimeZone timeZone) { timeZone_ = std::move(timeZone); }
  const Locale& locale() const { return locale_; }
  void setLocale(Locale locale) { locale_ = std::move(locale); }
  // 1 (Sunday) to 7 (Saturday); the locale's unless set. Values outside 1..7 wrap around.
  int firstWeekday() const;
  void setFirstWeekday(int weekday);
  int minimumDaysInFirstWeek() const;  // the locale's unless set; 1 to 7
  void setMinimumDaysInFirstWeek(int days);

  // The first instant of the day holding `date`: midnight, or the first valid time when a
  // daylight-saving change skips midnight.
  Date startOfDay(Date date) const;

  // One component of the date (weekday 1 = Sunday; month 1 to 12).
  int component(Component component, Date date) const;
  DateComponents dateComponents(Components components, Date date) const;
  // The difference between two dates in the given units, largest unit first, each truncated toward
  // zero ({day} from 10:00 to 09:00 three days later is 2). Weeks are asked as weekOfYear or
  // weekOfMonth.
  DateComponents dateComponents(Components components, Date from, Date to) const;

  // Adds `value` units; the time of day is kept for units of a day and larger.
  std::optional<Date> dateByAdding(Component component, int value, Date date) const;
  // Adds every set component, largest unit first.
  std::optional<Date> dateByAdding(const DateComponents& components, Date date) const;

  // Composes a date from components, leniently: month 13 is January of the next year, 31 February
  // runs into March. Missing fields take their lowest values; a missing year is 2000. A wall time
  // that a daylight-saving change skips moves forward by the length of the gap.
  std::optional<Date> dateFrom(const DateComponents& components) const;

  // The date on the day of `date` at that time of day. A time skipped by a daylight-saving change
  // gives the next time that exists; a repeated time gives its first occurrence.
  std::optional<Date> dateBySettingHour(int hour, int minute, int second, Date date) const;
  // `date` itself when the component already has that value, else the next later date that has it
  // (smaller components at their lowest values).
  std::optional<Date> dateBySetting(Component unit, int value, Date date) const;
  // The next date strictly after `date` whose components equal every set field of `matching`
  // (era, year, month, day, hour, minute, second, weekday, weekdayOrdinal; any other field set
  // gives nothing). Unset fields smaller than the smallest set one take their lowest values. A
  // skipped wall time gives the next existing time, a repeated one its first occurrence. Nothing
  // when no date matches within eight years.
  std::optional<Date> nextDate(Date date, const DateComponents& matching) const;

  bool isDateInSameDayAs(Date a, Date b) const;
  bool isDateInToday(Date date) const;
  bool isDateInTomorrow(Date date) const;
  bool isDateInYesterday(Date date) const;
  bool isDateInWeekend(Date date) const;  // the locale's weekend: Saturday and Sunday in most
  // Whether both dates lie in the same unit (day, week, month, year, hour, ...).
  bool isDateEqualTo(Date a, Date b, Component granularity) const;
  // a against b at that granularity: equal when in the same unit.
  std::strong_ordering compare(Date a, Date b, Component granularity) const;

  // The unit holding the date: a day, a week (from the calendar's first weekday), a month, a year,
  // an hour, a minute or a second. Nothing for other components.
  std::optional<DateInterval> dateInterval(Component unit, Date date) const;
  // The values `smaller` takes within the `larger` unit holding the date: {day, month} is 1..<31 in
  // March, {hour, day} 0..<24, {weekday, weekOfYear} 1..<8, {month, year} 1..<13, {day, year}
  // 1..<366 or 1..<367, {weekOfMonth, month} and {weekOfYear, year} as the weeks fall.
  std::optional<Range> range(Component smaller, Component larger, Date date) const;
  // The position of the smaller unit within the larger: {day, year} is the day of the year,
  // {day, month} the day of the month, {weekday, weekOfYear} the day's place in its week from the
  // first weekday.
  std::optional<int> ordinality(Component smaller, Component larger, Date date) const;

  // Names in the calendar's locale, always starting with Sunday and January.
  std::vector<std::string> weekdaySymbols() const;
  std::vector<std::string> shortWeekdaySymbols() const;
  std::vector<std::string> veryShortWeekdaySymbols() const;
  std::vector<std::string> standaloneWeekdaySymbols() const;
  std::vector<std::string> shortStandaloneWeekdaySymbols() const;
  std::vector<std::string> monthSymbols() const;
  std::vector<std::string> shortMonthSymbols() const;
  std::vector<std::string> standaloneMonthSymbols() const;
  std::vector<std::string> shortStandaloneMonthSymbols() const;
  std::string amSymbol() const;
  std::string pmSymbol() const;

  // Equal when zone, locale, first weekday and minimum days of the first week are equal.
  bool operator==(const Calendar& other) const;

 private:
  friend struct CalendarEngine;  // reaches the ICU calendar for these settings

  TimeZone timeZone_;
  Locale locale_;
  std::optional<int> firstWeekday_;
  std::optional<int> minimumDaysInFirstWeek_;
};

}  // namespace Platform
