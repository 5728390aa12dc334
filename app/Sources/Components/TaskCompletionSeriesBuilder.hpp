#pragma once

#include <optional>
#include <vector>

#include "app/Sources/Components/TimeSeriesPoint.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace ZelCore {
struct TaskDo;
}

namespace Vorna {

// Turns the completed tasks (done and filed in the built-in "completed" list) into the series of
// each chart range, every range ending with the hour, day or month that holds `referenceDate`.
// Buckets are half-open, [start, end): a completion on a boundary counts once, in the later bucket.
struct TaskCompletionSeriesBuilder {
  Platform::Calendar calendar;
  Platform::Date referenceDate;

  // The count of the completed tasks of any task collection and their completion dates, in its
  // order (undated ones count but give no date), from one pass over the collection.
  struct Completions {
    int count = 0;
    std::vector<Platform::Date> dates;
  };
  template <class Tasks>
  static Completions completions(const Tasks& tasks) {
    Completions out;
    for (const auto& task : tasks) {
      if (!isCompleted(task)) continue;
      ++out.count;
      if (const auto& date = completionDateField(task)) out.dates.push_back(*date);
    }
    return out;
  }
  template <class Tasks>
  static std::vector<Platform::Date> completionDates(const Tasks& tasks) {
    return completions(tasks).dates;
  }
  template <class Tasks>
  static int completedTaskCount(const Tasks& tasks) {
    return completions(tasks).count;
  }
  static bool isCompleted(const ZelCore::TaskDo& task);
  // The task's completion date when it is a completed task with one.
  static std::optional<Platform::Date> completionDate(const ZelCore::TaskDo& task);
  static const std::optional<Platform::Date>& completionDateField(const ZelCore::TaskDo& task);

  // 24 hourly buckets ending with the current hour.
  std::vector<TimeSeriesPoint> daySeries(const std::vector<Platform::Date>& dates) const;
  // `dayCount` daily buckets ending with today (none for a count of zero or less).
  std::vector<TimeSeriesPoint> weekSeries(int dayCount, const std::vector<Platform::Date>& dates) const;
  // 7-day buckets over the 30 days ending with today: 7, 7, 7, 7 and 2 days.
  std::vector<TimeSeriesPoint> monthSeries(const std::vector<Platform::Date>& dates) const;
  // 12 monthly buckets ending with the current month.
  std::vector<TimeSeriesPoint> yearSeries(const std::vector<Platform::Date>& dates) const;
  std::vector<TimeSeriesPoint> series(TimeSeriesRange range, const std::vector<Platform::Date>& dates) const;

  // Counts each date into the contiguous buckets it falls in, half-open.
  static std::vector<TimeSeriesPoint> counted(const std::vector<Platform::DateInterval>& buckets,
                                              const std::vector<Platform::Date>& dates);
};

}  // namespace Vorna
