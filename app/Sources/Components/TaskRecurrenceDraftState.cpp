/*
 * Holds a recurrence rule in editable form and converts it both ways. The constructor fills the
 * weekly, monthly and yearly choices from the anchor date, initFromRecurrence lays an existing
 * rule over them, and apply changes them one mutation at a time. recurrence then builds a rule
 * from the fields of the selected frequency alone. The fields of the other frequencies and modes
 * stay in the draft, so switching between them loses no choices.
 */
#include "app/Sources/Components/TaskRecurrenceDraftState.hpp"

#include <algorithm>
#include <vector>

#include "platform/Feature/Cases.hpp"

namespace Vorna {

namespace {

using Component = Platform::Calendar::Component;
using ZelCore::Recurrence;
using ZelCore::Weekday;
namespace Edit = RecurrenceDraftEdit;

// Used both when an edit is applied and when a rule is built, since initFromRecurrence copies an
// interval without it.
std::int64_t atLeastOne(std::int64_t value) { return value < 1 ? 1 : value; }

template <class T>
void toggle(std::set<T>& values, const T& value) {
  // erase returns how many elements it removed, so 0 means the value was absent and has to go in.
  // Toggling 15 in {1, 15} leaves {1}, and doing it again restores {1, 15}.
  if (!values.erase(value)) values.insert(value);
}

}  // namespace

// Each choice starts out describing the anchor. For a Wednesday the 15th that is weekly on
// Wednesday, and monthly or yearly on either the 15th or the third Wednesday, depending on the
// mode.
TaskRecurrenceDraftState::TaskRecurrenceDraftState(Platform::Date anchor, Frequency frequency,
                                                   const Platform::Calendar& calendar)
    : anchorDate(anchor), selectedFrequency(frequency) {
  const std::int64_t day = calendar.component(Component::day, anchor);
  const std::int64_t month = calendar.component(Component::month, anchor);
  // Monday stands in when the calendar's number has no matching Weekday.
  const Weekday weekday =
      ZelCore::weekdayFromCalendarWeekday(calendar.component(Component::weekday, anchor)).value_or(Weekday::monday);
  const OrdinalPosition ordinal = anchorOrdinal(anchor, calendar);
  weeklyDays = {weekday};
  monthlyDays = {day};
  monthlyOrdinal = ordinal;
  monthlyWeekday = weekday;
  yearlyMonth = month;
  yearlyDay = day;
  yearlyHasPickedDayOfMonth = true;
  yearlyOrdinal = ordinal;
  yearlyWeekday = weekday;
}

TaskRecurrenceDraftState TaskRecurrenceDraftState::initFromRecurrence(const Recurrence& rule, Platform::Date anchor,
                                                                      const Platform::Calendar& calendar) {
  // Starting from the anchor's draft leaves sensible values in the fields the rule says nothing
  // about.
  TaskRecurrenceDraftState draft(anchor, rule.frequency, calendar);
  switch (rule.frequency) {
    case Frequency::daily:
      draft.dailyInterval = rule.interval();
      break;
    case Frequency::weekly:
      draft.weeklyInterval = rule.interval();
      // Replaces the anchor's weekday even when the rule has no days; isIncomplete then reports
      // the draft.
      draft.weeklyDays = rule.weeklyDays;
      break;
    case Frequency::monthly:
      draft.monthlyInterval = rule.interval();
      // A monthly rule without this part keeps the anchor's day and the default mode.
      if (rule.monthly) {
        if (const auto* nth = std::get_if<Recurrence::MonthlyNthWeekday>(&*rule.monthly)) {
          draft.monthlyMode = TaskRecurrenceMonthlyMode::nthWeekday;
          draft.monthlyOrdinal = nth->position;
          draft.monthlyWeekday = nth->weekday;
        } else {
          // std::get throws if the variant holds another type, so a further kind of monthly rule
          // would need its own branch before this one. The yearly case works the same way.
          const auto& days = std::get<Recurrence::MonthlyDayOfMonth>(*rule.monthly).days;
          draft.monthlyMode = TaskRecurrenceMonthlyMode::daysOfMonth;
          // The set sorts the days and drops repeats: 15, 1, 15 becomes {1, 15}.
          draft.monthlyDays = std::set<std::int64_t>(days.begin(), days.end());
        }
      }
      break;
    case Frequency::yearly:
      draft.yearlyInterval = rule.interval();
      if (rule.yearly) {
        if (const auto* nth = std::get_if<Recurrence::YearlyNthWeekday>(&*rule.yearly)) {
          draft.yearlyMode = TaskRecurrenceYearlyMode::nthWeekday;
          draft.yearlyMonth = nth->month;
          draft.yearlyOrdinal = nth->position;
          draft.yearlyWeekday = nth->weekday;
          // yearlyDay still holds the anchor's day, which the rule did not name, so it does not
          // count as picked.
          draft.yearlyHasPickedDayOfMonth = false;
        } else {
          const auto& dayOfMonth = std::get<Recurrence::YearlyDayOfMonth>(*rule.yearly);
          draft.yearlyMode = TaskRecurrenceYearlyMode::dayOfMonth;
          draft.yearlyMonth = dayOfMonth.month;
          draft.yearlyDay = dayOfMonth.day;
          draft.yearlyHasPickedDayOfMonth = true;
        }
      }
      break;
  }
  return draft;
}

// Only the intervals are corrected here. An empty set of days goes into the rule as it is, which
// is the state isIncomplete reports.
Recurrence TaskRecurrenceDraftState::recurrence() const {
  switch (selectedFrequency) {
    case Frequency::daily:
      return Recurrence(Frequency::daily, atLeastOne(dailyInterval));
    case Frequency::weekly:
      return Recurrence(Frequency::weekly, atLeastOne(weeklyInterval), weeklyDays);
    case Frequency::monthly: {
      if (monthlyMode == TaskRecurrenceMonthlyMode::nthWeekday) {
        // The empty braces fill the place of the weekly days; the yearly rules below also pass
        // nullopt for the monthly part.
        return Recurrence(Frequency::monthly, atLeastOne(monthlyInterval), {},
                          Recurrence::MonthlyNthWeekday{monthlyOrdinal, monthlyWeekday});
      }
      // A set is already ascending, -1 (the last day) first.
      std::vector<std::int64_t> days(monthlyDays.begin(), monthlyDays.end());
      return Recurrence(Frequency::monthly, atLeastOne(monthlyInterval), {},
                        Recurrence::MonthlyDayOfMonth{std::move(days)});
    }
    case Frequency::yearly:
      if (yearlyMode == TaskRecurrenceYearlyMode::nthWeekday) {
        return Recurrence(Frequency::yearly, atLeastOne(yearlyInterval), {}, std::nullopt,
                          Recurrence::YearlyNthWeekday{yearlyMonth, yearlyOrdinal, yearlyWeekday});
      }
      return Recurrence(Frequency::yearly, atLeastOne(yearlyInterval), {}, std::nullopt,
                        Recurrence::YearlyDayOfMonth{yearlyMonth, yearlyDay});
  }
  // Reached only if selectedFrequency matches none of the cases.
  return Recurrence(Frequency::daily, 1);
}

bool TaskRecurrenceDraftState::isIncomplete() const {
  switch (selectedFrequency) {
    case Frequency::daily:
      return dailyInterval < 1;
    case Frequency::weekly:
      return weeklyDays.empty();
    case Frequency::monthly:
      // The weekday mode cannot be incomplete, as its ordinal and weekday always hold a value.
      return monthlyMode == TaskRecurrenceMonthlyMode::daysOfMonth && monthlyDays.empty();
    case Frequency::yearly:
      // apply keeps the month in range, but initFromRecurrence copies it from the rule unchecked.
      return yearlyMonth < 1 || yearlyMonth > 12;
  }
  return false;
}

// std::visit needs a handler for each alternative, so a new mutation type does not compile until
// it is handled here. Changing a mode leaves the fields of the other mode untouched.
void TaskRecurrenceDraftState::apply(const TaskRecurrenceDraftMutation& mutation) {
  std::visit(Platform::overloaded{
                 [&](const Edit::SetDailyInterval& m) { dailyInterval = atLeastOne(m.value); },
                 [&](const Edit::SetWeeklyInterval& m) { weeklyInterval = atLeastOne(m.value); },
                 [&](const Edit::ToggleWeeklyDay& m) { toggle(weeklyDays, m.value); },
                 [&](const Edit::SetMonthlyInterval& m) { monthlyInterval = atLeastOne(m.value); },
                 [&](const Edit::SetMonthlyMode& m) { monthlyMode = m.value; },
                 [&](const Edit::ToggleMonthlyDay& m) { toggle(monthlyDays, m.value); },
                 [&](const Edit::SetMonthlyOrdinal& m) { monthlyOrdinal = m.value; },
                 [&](const Edit::SetMonthlyWeekday& m) { monthlyWeekday = m.value; },
                 [&](const Edit::SetYearlyInterval& m) { yearlyInterval = atLeastOne(m.value); },
                 [&](const Edit::SetYearlyMode& m) { yearlyMode = m.value; },
                 [&](const Edit::SetYearlyMonth& m) { yearlyMonth = std::clamp<std::int64_t>(m.value, 1, 12); },
                 [&](const Edit::SetYearlyDay& m) {
                   yearlyDay = m.value;
                   // Set even if the day chosen equals the one already there.
                   yearlyHasPickedDayOfMonth = true;
                 },
                 [&](const Edit::SetYearlyOrdinal& m) { yearlyOrdinal = m.value; },
                 [&](const Edit::SetYearlyWeekday& m) { yearlyWeekday = m.value; },
             },
             mutation);
}

TaskRecurrenceDraftState::OrdinalPosition TaskRecurrenceDraftState::anchorOrdinal(Platform::Date date,
                                                                                const Platform::Calendar& calendar) {
  const int day = calendar.component(Component::day, date);
  const int month = calendar.component(Component::month, date);
  // A date is the last of its weekday when a week later falls in another month. This is tested
  // before the count: in a month of 31 days the 25th is both the fourth and the last, and last
  // wins, while the 24th stays fourth.
  if (const auto weekLater = calendar.dateByAdding(Component::day, 7, date)) {
    if (calendar.component(Component::month, *weekLater) != month) return OrdinalPosition::last;
  }
  // Days 1 to 7 give 0, 8 to 14 give 1, 15 to 21 give 2 and 22 to 28 give 3.
  switch ((day - 1) / 7) {
    case 0:
      return OrdinalPosition::first;
    case 1:
      return OrdinalPosition::second;
    case 2:
      return OrdinalPosition::third;
    // Takes 3, and also 4 for the days from the 29th on if the calendar gave no date a week later.
    default:
      return OrdinalPosition::fourth;
  }
}

}  // namespace Vorna
