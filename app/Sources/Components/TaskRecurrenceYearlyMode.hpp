#pragma once

#include <optional>
#include <string_view>

namespace Vorna {

// Whether a yearly rule names a day of the month or an nth weekday.
enum class TaskRecurrenceYearlyMode { dayOfMonth, nthWeekday };

// "dayOfMonth", "nthWeekday"; the other way round any other text gives nothing.
std::string_view rawValue(TaskRecurrenceYearlyMode mode);
std::optional<TaskRecurrenceYearlyMode> yearlyModeFromRawValue(std::string_view text);

}  // namespace Vorna
