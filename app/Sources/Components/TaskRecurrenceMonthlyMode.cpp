/*
 * Turns the monthly mode into text and back; reading searches the written names, so the two
 * directions agree.
 */
#include "app/Sources/Components/TaskRecurrenceMonthlyMode.hpp"

namespace Vorna {

std::string_view rawValue(TaskRecurrenceMonthlyMode mode) {
  switch (mode) {
    case TaskRecurrenceMonthlyMode::daysOfMonth:
      return "daysOfMonth";
    case TaskRecurrenceMonthlyMode::nthWeekday:
      return "nthWeekday";
  }
  return "daysOfMonth";
}

std::optional<TaskRecurrenceMonthlyMode> monthlyModeFromRawValue(std::string_view text) {
  // A new mode must join this list too, or its text reads back as nothing.
  for (const auto mode : {TaskRecurrenceMonthlyMode::daysOfMonth, TaskRecurrenceMonthlyMode::nthWeekday}) {
    if (rawValue(mode) == text) return mode;
  }
  return std::nullopt;
}

}  // namespace Vorna
