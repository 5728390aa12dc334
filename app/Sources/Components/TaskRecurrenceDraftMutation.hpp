/*
 * Describes each edit of a recurrence draft as a small comparable value and joins them in one
 * variant, so that an edit can be passed around as data. The structs change nothing themselves:
 * TaskRecurrenceDraftState::apply visits the variant and does the work. The Set cases replace a
 * field, while the Toggle cases add a value to a set or take it out if it is already there.
 */
#pragma once

// The named edits of a recurrence draft, one case each, in their fixed order.

#include <cstdint>
#include <variant>

#include "app/Sources/Components/TaskRecurrenceMonthlyMode.hpp"
#include "app/Sources/Components/TaskRecurrenceYearlyMode.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "core/Sources/Models/Weekday.hpp"

// Cases live in their own namespace so that the variant can carry the type's own name.
namespace Vorna::RecurrenceDraftEdit {

// May hold any integer; apply raises a value below 1 to 1, as it does for the weekly, monthly and
// yearly intervals.
struct SetDailyInterval { std::int64_t value; bool operator==(const SetDailyInterval&) const = default; };
struct SetWeeklyInterval { std::int64_t value; bool operator==(const SetWeeklyInterval&) const = default; };
// Applying the same toggle twice brings the set back to what it was.
struct ToggleWeeklyDay { ZelCore::Weekday value; bool operator==(const ToggleWeeklyDay&) const = default; };
struct SetMonthlyInterval { std::int64_t value; bool operator==(const SetMonthlyInterval&) const = default; };
struct SetMonthlyMode { TaskRecurrenceMonthlyMode value; bool operator==(const SetMonthlyMode&) const = default; };
// Here -1 stands for the last day of the month.
struct ToggleMonthlyDay { std::int64_t value; bool operator==(const ToggleMonthlyDay&) const = default; };
struct SetMonthlyOrdinal {
  ZelCore::Recurrence::OrdinalPosition value;
  bool operator==(const SetMonthlyOrdinal&) const = default;
};
struct SetMonthlyWeekday { ZelCore::Weekday value; bool operator==(const SetMonthlyWeekday&) const = default; };
struct SetYearlyInterval { std::int64_t value; bool operator==(const SetYearlyInterval&) const = default; };
struct SetYearlyMode { TaskRecurrenceYearlyMode value; bool operator==(const SetYearlyMode&) const = default; };
// Brought into 1 to 12 by apply, so 0 becomes 1 and 13 becomes 12.
struct SetYearlyMonth { std::int64_t value; bool operator==(const SetYearlyMonth&) const = default; };
// Also marks the day of the month as picked when applied.
struct SetYearlyDay { std::int64_t value; bool operator==(const SetYearlyDay&) const = default; };
struct SetYearlyOrdinal {
  ZelCore::Recurrence::OrdinalPosition value;
  bool operator==(const SetYearlyOrdinal&) const = default;
};
struct SetYearlyWeekday { ZelCore::Weekday value; bool operator==(const SetYearlyWeekday&) const = default; };

}  // namespace Vorna::RecurrenceDraftEdit

namespace Vorna {

using TaskRecurrenceDraftMutation = std::variant<
    RecurrenceDraftEdit::SetDailyInterval, RecurrenceDraftEdit::SetWeeklyInterval,
    RecurrenceDraftEdit::ToggleWeeklyDay, RecurrenceDraftEdit::SetMonthlyInterval,
    RecurrenceDraftEdit::SetMonthlyMode, RecurrenceDraftEdit::ToggleMonthlyDay,
    RecurrenceDraftEdit::SetMonthlyOrdinal, RecurrenceDraftEdit::SetMonthlyWeekday,
    RecurrenceDraftEdit::SetYearlyInterval, RecurrenceDraftEdit::SetYearlyMode,
    RecurrenceDraftEdit::SetYearlyMonth, RecurrenceDraftEdit::SetYearlyDay,
    RecurrenceDraftEdit::SetYearlyOrdinal, RecurrenceDraftEdit::SetYearlyWeekday>;

}  // namespace Vorna
