#pragma once

// The seven days of one week row of the month grid, worked out once per row: each day's start and
// what its cell shows of the date. A pass over the cells reads them instead of asking the calendar
// about every cell again.

#include <array>
#include <string>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"

namespace Vorna {

struct MonthWeekDays {
  struct Day {
    Platform::Date start;  // the first instant of the day in the calendar's zone
    int year = 0;
    int month = 0;  // 1 to 12
    int number = 0;  // the day of the month
    bool isWeekend = false;
    std::string numberText;  // "14"; on a month's first day its short name and 1 ("Mar 1")

    bool operator==(const Day&) const = default;
  };

  std::array<Day, 7> days;

  const Day& day(std::size_t column) const { return days.at(column); }

  // The week from `weekStart`: column c is the day c days later by the calendar's own day
  // arithmetic (a day across a daylight-saving change is 23 or 25 hours, and a day whose midnight
  // is skipped starts at the first time it has). Month names come in `locale`.
  static MonthWeekDays make(Platform::Date weekStart, const Platform::Calendar& calendar, const Platform::Locale& locale);
  // The text of the day's number, as above.
  static std::string numberText(int number, int month, const Platform::Calendar& calendar, const Platform::Locale& locale);

  bool operator==(const MonthWeekDays&) const = default;
};

}  // namespace Vorna
