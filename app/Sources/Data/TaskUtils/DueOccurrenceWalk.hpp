#pragma once

#include <optional>
#include <string>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// The days on which a repeating task falls due, from the day after its cursor (`lastRepeatDate`)
// up to and including today, one at a time. A plain value: the task store drives it, writing an
// instance or skipping a covered day before it advances.
//
//   DueOccurrenceWalk walk(repeatingTask, calendar, now);
//   while (auto day = walk.dueDay()) { …; walk.advance(); }
//   // walk.currentDay() is the cursor to keep
class DueOccurrenceWalk {
 public:
  // `repeatingTask` must have a rule. `now` fixes today for the whole walk.
  DueOccurrenceWalk(ZelCore::TaskDo repeatingTask, Platform::Calendar calendar, Platform::Date now);

  // The next due day (the start of that day) when it is not later than today; nothing once the walk
  // is over.
  std::optional<Platform::Date> dueDay() const;
  // Makes the due day the last day dealt with and looks for the next one.
  void advance();

  // The last day dealt with: the start of the cursor's day, or of yesterday before the first pass.
  Platform::Date currentDay() const { return current_; }
  Platform::Date today() const { return today_; }
  const ZelCore::TaskDo& repeatingTask() const { return task_; }
  const Platform::Calendar& calendar() const { return calendar_; }

  // The plain task for the due day: a copy of the repeating task with the new id, starting on that
  // day, without rule or cursor, its reminder moved onto the day.
  ZelCore::TaskDo makeInstance(std::string id) const;

  // The time of day (hours and minutes) of the task's reminder on `day`; nothing without a reminder
  // or when the calendar cannot build that moment.
  static std::optional<Platform::Date> moveDateToDay(const ZelCore::TaskDo& task,
                                                     const Platform::Calendar& calendar,
                                                     Platform::Date day);

 private:
  void findNext();

  ZelCore::TaskDo task_;
  Platform::Calendar calendar_;
  Platform::Date today_;
  Platform::Date anchor_;
  Platform::Date current_;
  std::optional<Platform::Date> next_;
};

}  // namespace Vorna
