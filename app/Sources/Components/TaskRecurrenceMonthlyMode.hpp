#pragma once

#include <optional>
#include <string_view>

namespace Vorna {

// Whether a monthly rule names days of the month or an nth weekday.
enum class TaskRecurrenceMonthlyMode { daysOfMonth, nthWeekday };

// "daysOfMonth", "nthWeekday"; the other way round any other text gives nothing.
std::string_view rawValue(TaskRecurrenceMonthlyMode mode);
std::optional<TaskRecurrenceMonthlyMode> monthlyModeFromRawValue(std::string_view text);

}  // namespace Vorna
