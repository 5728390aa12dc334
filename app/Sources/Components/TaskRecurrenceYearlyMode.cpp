/*
 * Turns the yearly mode into text and back; reading searches the written names, so the two
 * directions agree.
 */
#include "app/Sources/Components/TaskRecurrenceYearlyMode.hpp"

namespace Vorna {

std::string_view rawValue(TaskRecurrenceYearlyMode mode) {
  switch (mode) {
    case TaskRecurrenceYearlyMode::dayOfMonth:
      return "dayOfMonth";
    case TaskRecurrenceYearlyMode::nthWeekday:
      return "nthWeekday";
  }
  return "dayOfMonth";
}

std::optional<TaskRecurrenceYearlyMode> yearlyModeFromRawValue(std::string_view text) {
  for (const auto mode : {TaskRecurrenceYearlyMode::dayOfMonth, TaskRecurrenceYearlyMode::nthWeekday}) {
    // Matching is exact, so text differing only in case gives nothing.
    if (rawValue(mode) == text) return mode;
  }
  return std::nullopt;
}

}  // namespace Vorna
