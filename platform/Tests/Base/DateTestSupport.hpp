/*
 * Gives GoogleTest readable text for dates and date components in failed expectations, and builds
 * dates from calendar fields. The PrintTo overloads stand in Platform because GoogleTest finds
 * them by argument-dependent lookup.
 */
#pragma once

// Shared by the date tests: readable failure output and instants written as UTC wall times.

#include <ostream>
#include <string>

#include "platform/Base/Calendar.hpp"

namespace Platform {

inline void PrintTo(Date date, std::ostream* out) {
  *out << std::to_string(date.timeIntervalSinceReferenceDate()) << " s since 2001";
}

inline void PrintTo(const DateComponents& parts, std::ostream* out) {
  // Indexed by the numeric value of CalendarComponent, so the order here must stay that of the
  // enum.
  static constexpr const char* names[] = {"era",
                                          "year",
                                          "month",
                                          "day",
                                          "hour",
                                          "minute",
                                          "second",
                                          "nanosecond",
                                          "weekday",
                                          "weekdayOrdinal",
                                          "weekOfYear",
                                          "weekOfMonth",
                                          "yearForWeekOfYear"};
  *out << "{";
  for (int i = 0; i <= static_cast<int>(CalendarComponent::yearForWeekOfYear); ++i) {
    // Unset components are skipped: parts holding only year 2026 and month 3 print as "{ year=2026
    // month=3 }".
    if (const auto value = parts.value(static_cast<CalendarComponent>(i))) {
      *out << " " << names[i] << "=" << *value;
    }
  }
  *out << " }";
}

namespace Testing {

// An instant given by its UTC wall time.
inline Date utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  DateComponents parts;
  parts.year = year;
  parts.month = month;
  parts.day = day;
  parts.hour = hour;
  parts.minute = minute;
  parts.second = second;
  // The result is dereferenced directly, so the fields must name a date that the calendar can
  // resolve.
  return *Calendar::gregorianUTC().dateFrom(parts);
}

}  // namespace Testing
}  // namespace Platform
