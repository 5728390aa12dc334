/*
 * Turns a display option into its stored text, its title and an optional second line, and reads
 * stored text back into an option. Reading back goes through the same function that writes the
 * text, so the two directions agree. The second line is worked out from the instant and calendar
 * passed in, and no state is kept.
 */
#include "app/Sources/DayTasks/TodayDisplayOption.hpp"

#include <fmt/format.h>

#include "core/Sources/Utils/DateUtils.hpp"

namespace Vorna {

std::string_view rawValue(TodayDisplayOption option) {
  switch (option) {
    case TodayDisplayOption::today: return "today";
    case TodayDisplayOption::tomorrow: return "tomorrow";
    case TodayDisplayOption::thisWeek: return "thisWeek";
    case TodayDisplayOption::overdue: return "overdue";
    case TodayDisplayOption::allTasks: return "allTasks";
  }
  return "today";
}

std::optional<TodayDisplayOption> todayDisplayOptionFromRawValue(std::string_view text) {
  // An option left out of allTodayDisplayOptions would still be written by rawValue but never read
  // back.
  for (TodayDisplayOption option : allTodayDisplayOptions) {
    if (rawValue(option) == text) return option;
  }
  return std::nullopt;
}

std::string_view title(TodayDisplayOption option) {
  switch (option) {
    case TodayDisplayOption::today: return "Today";
    case TodayDisplayOption::tomorrow: return "Tomorrow";
    case TodayDisplayOption::thisWeek: return "This Week";
    case TodayDisplayOption::overdue: return "Overdue";
    case TodayDisplayOption::allTasks: return "All Tasks";
  }
  return "Today";
}

std::optional<std::string> subtitle(TodayDisplayOption option, Platform::Date now, const Platform::Calendar& calendar) {
  using Component = Platform::Calendar::Component;
  switch (option) {
    case TodayDisplayOption::tomorrow:
      return ZelCore::weekdayName(ZelCore::addingDays(now, 1, calendar), calendar);
    case TodayDisplayOption::thisWeek: {
      const Platform::Date later = ZelCore::addingDays(now, 7, calendar);
      const int firstDay = calendar.component(Component::day, now);
      const int lastDay = calendar.component(Component::day, later);
      // A range that runs into the next month names both months: "28 March - 4 April".
      if (calendar.component(Component::month, now) != calendar.component(Component::month, later)) {
        // Month numbers are enough to tell the two apart, as seven days cannot reach the same
        // month of another year: 28 December compares 12 with 1.
        return fmt::format("{} {} - {} {}", firstDay, ZelCore::monthName(now, calendar), lastDay,
                           ZelCore::monthName(later, calendar));
      }
      // Both ends share a month, so it is named once: 10 March gives "10 - 17 March".
      return fmt::format("{} - {} {}", firstDay, lastDay, ZelCore::monthName(now, calendar));
    }
    case TodayDisplayOption::today:
    case TodayDisplayOption::overdue:
    case TodayDisplayOption::allTasks: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace Vorna
