#pragma once

// The editable form of a repeat rule: a full set of choices for every frequency at once, so that
// switching the frequency keeps what was chosen for the others. Made from an anchor date (every
// choice defaults from it) or from a stored rule plus an anchor; built back into a `Recurrence`
// from the choices of the selected frequency only.

#include <cstdint>
#include <set>

#include "app/Sources/Components/TaskRecurrenceDraftMutation.hpp"
#include "app/Sources/Components/TaskRecurrenceMonthlyMode.hpp"
#include "app/Sources/Components/TaskRecurrenceYearlyMode.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "core/Sources/Models/Weekday.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct TaskRecurrenceDraftState {
  using Frequency = ZelCore::Recurrence::Frequency;
  using OrdinalPosition = ZelCore::Recurrence::OrdinalPosition;

  Platform::Date anchorDate;
  Frequency selectedFrequency = Frequency::daily;
  std::int64_t dailyInterval = 1;
  std::int64_t weeklyInterval = 1;
  std::set<ZelCore::Weekday> weeklyDays;
  std::int64_t monthlyInterval = 1;
  TaskRecurrenceMonthlyMode monthlyMode = TaskRecurrenceMonthlyMode::daysOfMonth;
  std::set<std::int64_t> monthlyDays;  // 1…31, -1 for the month's last day
  OrdinalPosition monthlyOrdinal = OrdinalPosition::first;
  ZelCore::Weekday monthlyWeekday = ZelCore::Weekday::monday;
  std::int64_t yearlyInterval = 1;
  TaskRecurrenceYearlyMode yearlyMode = TaskRecurrenceYearlyMode::dayOfMonth;
  std::int64_t yearlyMonth = 1;
  std::int64_t yearlyDay = 1;
  bool yearlyHasPickedDayOfMonth = true;
  OrdinalPosition yearlyOrdinal = OrdinalPosition::first;
  ZelCore::Weekday yearlyWeekday = ZelCore::Weekday::monday;

  bool operator==(const TaskRecurrenceDraftState&) const = default;

  // Every choice from the anchor, read in the calendar (the user's, following later changes of
  // their settings, unless given).
  TaskRecurrenceDraftState(Platform::Date anchor, Frequency frequency,
                           const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());
  // The stored rule's frequency, interval (as it stands, 0 included) and pattern; the other
  // frequencies' choices from the anchor.
  static TaskRecurrenceDraftState initFromRecurrence(
      const ZelCore::Recurrence& rule, Platform::Date anchor,
      const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

  // The rule of the selected frequency; its interval is at least 1. Meant for a complete draft,
  // but never fails.
  ZelCore::Recurrence recurrence() const;
  // The selected frequency lacks a choice it needs (Save stays disabled).
  bool isIncomplete() const;
  void apply(const TaskRecurrenceDraftMutation& mutation);

  // The position of the date's weekday within its month: the last one is always `last`.
  static OrdinalPosition anchorOrdinal(Platform::Date date, const Platform::Calendar& calendar);
};

}  // namespace Vorna
