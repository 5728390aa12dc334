/*
 * Steps through the due days of a repeating task with one occurrence of lookahead. findNext asks
 * the rule for the occurrence after current_, dueDay offers it while it is not later than today_,
 * and advance makes it current_ and looks again. makeInstance does not move the walk, so it has to
 * be called before advance.
 */
#include "app/Sources/Data/TaskUtils/DueOccurrenceWalk.hpp"

#include <utility>

namespace Vorna {

using Platform::Calendar;
using Platform::Date;

DueOccurrenceWalk::DueOccurrenceWalk(ZelCore::TaskDo repeatingTask, Calendar calendar, Date now)
    : task_(std::move(repeatingTask)), calendar_(std::move(calendar)) {
  today_ = calendar_.startOfDay(now);
  anchor_ = calendar_.startOfDay(task_.creationDate.value_or(now));
  if (task_.lastRepeatDate) {
    current_ = calendar_.startOfDay(*task_.lastRepeatDate);
  } else {
    // Starting from yesterday lets today be the first due day: with today 10 May, current_ is 9
    // May and the next occurrence may be 10 May.
    current_ = calendar_.dateByAdding(Calendar::Component::day, -1, today_).value_or(today_);
  }
  findNext();
}

void DueOccurrenceWalk::findNext() {
  next_.reset();
  if (!task_.recurrence) return;
  const auto next = task_.recurrence->nextOccurrence(current_, anchor_, calendar_);
  // The rule always moves forward; a stored rule that did not would never let the walk end.
  if (next && *next > current_) next_ = next;
}

std::optional<Date> DueOccurrenceWalk::dueDay() const {
  if (next_ && *next_ <= today_) return next_;
  return std::nullopt;
}

void DueOccurrenceWalk::advance() {
  if (!dueDay()) return;
  current_ = *next_;
  findNext();
}

ZelCore::TaskDo DueOccurrenceWalk::makeInstance(std::string id) const {
  ZelCore::TaskDo instance = task_;
  // A next occurrence later than today would be taken as well, so call this only while dueDay
  // gives a day.
  const Date day = next_.value_or(current_);
  instance.id = std::move(id);
  instance.startDate = day;
  instance.recurrence.reset();
  instance.isRepeating = false;
  instance.lastRepeatDate.reset();
  instance.reminder = moveDateToDay(task_, calendar_, day);
  return instance;
}

std::optional<Date> DueOccurrenceWalk::moveDateToDay(const ZelCore::TaskDo& task, const Calendar& calendar,
                                                     Date day) {
  if (!task.reminder) return std::nullopt;
  // Combining date and time fields keeps the wall clock time across a change of daylight saving
  // time; seconds are dropped, so 09:30:45 becomes 09:30.
  const auto time = calendar.dateComponents({Calendar::Component::hour, Calendar::Component::minute}, *task.reminder);
  const auto date = calendar.dateComponents(
      {Calendar::Component::year, Calendar::Component::month, Calendar::Component::day}, day);
  Platform::DateComponents components;
  components.year = date.year;
  components.month = date.month;
  components.day = date.day;
  components.hour = time.hour;
  components.minute = time.minute;
  return calendar.dateFrom(components);
}

}  // namespace Vorna
