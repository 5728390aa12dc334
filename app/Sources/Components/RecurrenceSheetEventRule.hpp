#pragma once

// What the recurrence sheet opens with for a calendar event's repeat lines. The sheet edits the
// frequency, the interval and the days of the first line; the end of the series (COUNT or UNTIL)
// is not the sheet's and stays with the event. A line that says more than the sheet can show
// (several positioned weekdays, a position beyond the fourth, a monthly weekday without a
// position, parts the planner does not model) opens read-only with its summary, so opening it
// can never rewrite it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Components/TaskRecurrenceDraftState.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct RecurrenceSheetEventRule {
  TaskRecurrenceDraftState draft;
  std::optional<std::string> readOnlySummary;

  // No lines, an empty list or a first line that names no frequency: a daily draft from the
  // anchor. A line without days repeats on the anchor's day, so the draft names that day.
  static RecurrenceSheetEventRule open(const std::optional<std::vector<std::string>>& lines, Platform::Date anchor,
                                       const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());
  // The sheet's rule says everything the line says, its end aside.
  static bool isEditable(std::string_view line);
};

}  // namespace Vorna
