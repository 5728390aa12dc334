#pragma once

#include "platform/Base/Date.hpp"

namespace Platform {
class Calendar;
}

namespace Vorna {

// A window of dates that views, the assistant and the sync ask events for, named around a date.
// Its bounds form a half-open interval [startDate, endDate) computed in the user's calendar each
// time they are read:
// - day: that day;
// - week: from the start of the day three days before, for seven days, ending at the date's time
//   of day (centred on the date, whatever the locale's first weekday);
// - month: the date's month with the two months before and after it (five months);
// - year: from the start of the day six months before, for a year, ending at the date's time of day;
// - custom: from the start of the first date's day to the start of the second date's day (callers
//   pass the midnight after their last day).
class CalendarFetchRange {
 public:
  enum class Kind { day, week, month, year, customRange };

  static CalendarFetchRange day(Platform::Date date) { return {Kind::day, date, date}; }
  static CalendarFetchRange week(Platform::Date date) { return {Kind::week, date, date}; }
  static CalendarFetchRange month(Platform::Date date) { return {Kind::month, date, date}; }
  static CalendarFetchRange year(Platform::Date date) { return {Kind::year, date, date}; }
  static CalendarFetchRange customRange(Platform::Date startDate, Platform::Date endDate) {
    return {Kind::customRange, startDate, endDate};
  }

  Kind kind() const { return kind_; }
  // The date the window is named after (the first date of a custom range).
  Platform::Date date() const { return date_; }

  // The bounds in the user's current calendar.
  Platform::Date startDate() const;
  Platform::Date endDate() const;
  // The bounds in the given calendar. Never the start after the end: where the calendar cannot
  // move the date, the bound stays at the start of its day.
  Platform::Date startDate(const Platform::Calendar& calendar) const;
  Platform::Date endDate(const Platform::Calendar& calendar) const;

  bool operator==(const CalendarFetchRange&) const = default;

 private:
  CalendarFetchRange(Kind kind, Platform::Date date, Platform::Date end) : kind_(kind), date_(date), end_(end) {}

  Kind kind_;
  Platform::Date date_;
  Platform::Date end_;  // the second date of a custom range; the date itself otherwise
};

}  // namespace Vorna
