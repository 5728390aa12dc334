#pragma once

// What one build of a day's sections asks of every task, worked out once: the option, the
// reference days and the instants the rules compare with; and the rules that place a task by them.
// The builder and the cache of its last build both place tasks through it.

#include <optional>
#include <string_view>
#include <vector>

#include "app/Sources/DayTasks/DayTasksContext.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// What a day's list is built for.
struct DayTasksInput {
  Platform::Date date;
  std::string_view displayOption;  // raw text of a TodayDisplayOption, compared exactly
  bool highlightDeadlines = true;
  bool showPreviousDays = false;
  DayTasksContext context = DayTasksContext::standard;
  bool hidesTimedTasks = true;
};

struct DayTasksMoment {
  // Whether instants fall on the wall day of a reference instant. The calendar is asked only about
  // instants near the reference: two instants of one wall day are less than 24 hours of wall time
  // plus the largest change of a zone's offset (about a day) apart, so three days apart or more
  // they never share a day, in any zone. Where the zone's offset does not change for a day on
  // either side of that stretch, wall time runs evenly through it, so the day is the instants from
  // its start to 24 hours later and nothing need be asked.
  struct SameDay {
    const Platform::Calendar* calendar = nullptr;
    Platform::Date reference;
    Platform::Date start;  // of the reference's day
    bool noOffsetChangeNearby = false;  // so the day is [start, start + 24 h)
    bool operator()(const std::optional<Platform::Date>& instant) const {
      if (!instant) return false;
      const double apart = instant->timeIntervalSince(reference);
      if (!(apart < nearby && apart > -nearby)) return false;
      if (noOffsetChangeNearby) return !(*instant < start) && *instant < start.addingTimeInterval(day);
      return calendar->isDateInSameDayAs(*instant, reference);
    }
    // Whether an instant near the reference lies on an earlier day than the reference's.
    bool isOnEarlierDay(Platform::Date instant) const {
      if (noOffsetChangeNearby) return instant < start;
      return calendar->startOfDay(instant) < start;
    }
    static SameDay around(const Platform::Calendar& calendar, Platform::Date reference);
  };
  static constexpr double day = 86'400.0;
  static constexpr double nearby = 3 * day;

  // The option's rule; a text that names no option lets in only tasks on the list's day and those
  // with an earlier deadline.
  enum class Rule { today, tomorrow, overdue, thisWeek, allTasks, unnamed };
  static Rule ruleFor(std::string_view option);

  // Where a task of a listed project goes.
  enum class Place { hidden, deadlines, list };

  // The moment of a build at `now` on `calendar`.
  DayTasksMoment(const Platform::Calendar& calendar, Platform::Date now, const DayTasksInput& input);

  // The starts of the days the rule compares with: equal for two moments on the same days.
  std::vector<Platform::Date> dayStarts() const;

  // A deadline on the list's day or an earlier one; the calendar is asked only near the day's start.
  bool isDueByListDay(Platform::Date deadline) const {
    if (onDate(deadline)) return true;
    const double fromStart = deadline.timeIntervalSince(onDate.start);
    if (fromStart < -nearby) return true;  // its own day starts before it, well before the list's
    if (fromStart > nearby) return false;   // its own day starts well after the list's
    return onDate.isOnEarlierDay(deadline);
  }

  // Whether the task passes the option's test for the list's date. Defined here, as placeOf, so
  // that a build's pass over every task calls it inline.
  bool includes(const ZelCore::TaskDo& task) const {
    if (hidesTimedTasks && task.startDateIncludesTime) return false;
    if (task.recurrence && rule != Rule::allTasks) return false;
    const auto earlier = [](const std::optional<Platform::Date>& a, Platform::Date b) { return a && *a < b; };

    // Each rule is a pure test, so its cheap comparisons go before the calendar's.
    switch (rule) {
      case Rule::tomorrow:
        if (!task.startDate) return false;
        return onTomorrow(task.startDate) || onTomorrow(task.deadline);
      case Rule::overdue:
        if (!task.reminder) return false;
        return *task.reminder < date || earlier(task.deadline, date) || onDate(task.deadline);
      case Rule::thisWeek: {
        const std::optional<Platform::Date> start = task.effectiveStartDate(now);
        if (!start) return false;
        if ((*start > now && *start < weekEnd) || onNow(start)) return true;
        return earlier(task.deadline, weekEnd) || onWeekEnd(task.deadline);
      }
      case Rule::allTasks: return true;
      case Rule::today:
        if (task.startDateIncludesTime || task.endDateIncludesTime) {
          if (!task.endDate || *task.endDate > now) return false;
        }
        break;
      case Rule::unnamed: break;
    }
    if (previousDaysCount && earlier(task.startDate, now)) return true;
    return earlier(task.deadline, date) || onDate(task.startDate) || onDate(task.deadline);
  }

  Place placeOf(const ZelCore::TaskDo& task) const {
    if (!includes(task)) return Place::hidden;
    if (pinning && task.deadline && isDueByListDay(*task.deadline)) return Place::deadlines;
    return Place::list;
  }

  // Earlier deadline first, then lower index, then id text.
  static bool deadlineOrder(const ZelCore::TaskDo& a, const ZelCore::TaskDo& b);

  const Platform::Calendar& calendar;
  Platform::Date now;
  Rule rule;
  bool hidesTimedTasks;
  Platform::Date date;
  SameDay onDate;
  SameDay onNow;
  SameDay onTomorrow{};
  Platform::Date weekEnd;
  SameDay onWeekEnd{};
  bool pinning;                    // deadlines due by the list's day go to the Deadlines card
  bool previousDaysCount = false;  // "today": a task started before now counts
};

}  // namespace Vorna
