/*
 * Works out once per build the days and instants that the placing rules compare each task with.
 * The constructor turns the option text into a rule and prepares the reference days, filling
 * tomorrow or the week's end only for the rule that reads them. The moment refers to the calendar
 * it is given, which must outlive it.
 */
#include "app/Sources/DayTasks/DayTasksMoment.hpp"

#include <cmath>

namespace Vorna {

DayTasksMoment::SameDay DayTasksMoment::SameDay::around(const Platform::Calendar& calendar, Platform::Date reference) {
  SameDay made{&calendar, reference, calendar.startOfDay(reference)};
  // Four days: a compared instant may lie three days away, and its wall day can reach up to one
  // more.
  const double reach = nearby + day;
  const auto change = calendar.timeZone().nextTransition(reference.addingTimeInterval(-reach));
  // With a reference at noon on the 10th, a change on the 13th clears the flag and one on the 15th
  // does not. A reference that is not finite leaves the decision to the calendar.
  made.noOffsetChangeNearby = std::isfinite(reference.timeIntervalSinceReferenceDate()) &&
              (!change || *change > reference.addingTimeInterval(reach));
  return made;
}

DayTasksMoment::Rule DayTasksMoment::ruleFor(std::string_view option) {
  if (option == "today") return Rule::today;
  if (option == "tomorrow") return Rule::tomorrow;
  if (option == "overdue") return Rule::overdue;
  if (option == "thisWeek") return Rule::thisWeek;
  if (option == "allTasks") return Rule::allTasks;
  return Rule::unnamed;
}

DayTasksMoment::DayTasksMoment(const Platform::Calendar& onCalendar, Platform::Date at, const DayTasksInput& input)
    : calendar(onCalendar),
      now(at),
      rule(ruleFor(input.displayOption)),
      hidesTimedTasks(input.hidesTimedTasks),
      date(input.date),
      onDate(SameDay::around(calendar, input.date)),
      onNow(SameDay::around(calendar, at)),
      pinning(input.context == DayTasksContext::todayView && input.highlightDeadlines &&
              input.displayOption == "today") {
  using Component = Platform::Calendar::Component;
  // Tomorrow is counted from the list's date, not from now.
  if (rule == Rule::tomorrow) {
    onTomorrow = SameDay::around(calendar, calendar.dateByAdding(Component::day, 1, date).value_or(now));
  }
  if (rule == Rule::thisWeek) {
    // From Monday 10:00 this is next Monday 10:00; `onWeekEnd` also admits a deadline at 18:00
    // that day.
    weekEnd = calendar.dateByAdding(Component::day, 7, now).value_or(now);
    onWeekEnd = SameDay::around(calendar, weekEnd);
  }
  previousDaysCount = rule == Rule::today && (input.showPreviousDays || calendar.isDateInSameDayAs(date, now));
}

std::vector<Platform::Date> DayTasksMoment::dayStarts() const {
  std::vector<Platform::Date> starts{onDate.start, onNow.start};
  if (rule == Rule::tomorrow) starts.push_back(onTomorrow.start);
  if (rule == Rule::thisWeek) starts.push_back(onWeekEnd.start);
  return starts;
}

bool DayTasksMoment::deadlineOrder(const ZelCore::TaskDo& a, const ZelCore::TaskDo& b) {
  // A missing deadline counts as later than every deadline.
  if (a.deadline != b.deadline) {
    if (!a.deadline) return false;
    if (!b.deadline) return true;
    return *a.deadline < *b.deadline;
  }
  // Reached also when both deadlines are missing.
  if (a.index != b.index) return a.index < b.index;
  return a.id < b.id;
}

}  // namespace Vorna
