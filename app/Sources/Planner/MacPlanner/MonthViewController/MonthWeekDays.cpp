/*
 * Works out a week row's seven days by calendar arithmetic, then derives each cell's date parts,
 * weekend flag and text from that day's start.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekDays.hpp"

#include <algorithm>

namespace Vorna {

namespace {
using Component = Platform::Calendar::Component;
}  // namespace

MonthWeekDays MonthWeekDays::make(Platform::Date weekStart, const Platform::Calendar& calendar,
                                  const Platform::Locale& locale) {
  MonthWeekDays week;
  for (std::size_t c = 0; c < week.days.size(); ++c) {
    Day& day = week.days.at(c);
    // Each column counts from weekStart rather than from the day before, so a failed step falls
    // back to weekStart for that column alone.
    const Platform::Date date =
        c == 0 ? weekStart : calendar.dateByAdding(Component::day, static_cast<int>(c), weekStart).value_or(weekStart);
    day.start = calendar.startOfDay(date);
    const auto parts = calendar.dateComponents(Platform::Calendar::Components{Component::year, Component::month, Component::day},
                                               day.start);
    day.year = parts.year.value_or(0);
    day.month = parts.month.value_or(0);
    day.number = parts.day.value_or(0);
    day.isWeekend = calendar.isDateInWeekend(day.start);
    day.numberText = numberText(day.number, day.month, calendar, locale);
  }
  return week;
}

std::string MonthWeekDays::numberText(int number, int month, const Platform::Calendar& calendar,
                                      const Platform::Locale& locale) {
  if (number != 1) return std::to_string(number);
  // The locale is set on a copy, leaving the caller's calendar as it was.
  Platform::Calendar named = calendar;
  named.setLocale(locale);
  const auto symbols = named.shortStandaloneMonthSymbols();
  // Month 3 reads symbols[2]; a missing month, passed as 0, is clamped to 1. A list too short for
  // the month gives a plain "1".
  const auto index = static_cast<std::size_t>(std::clamp(month, 1, 12));
  if (symbols.size() < index) return "1";
  return symbols[index - 1] + " 1";
}

}  // namespace Vorna
