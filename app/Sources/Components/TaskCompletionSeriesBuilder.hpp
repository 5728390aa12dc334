#pragma once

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

  // The completion dates of the completed tasks, in task order (undated ones give none).
  static std::vector<Platform::Date> completionDates(const std::vector<ZelCore::TaskDo>& tasks);
  static int completedTaskCount(const std::vector<ZelCore::TaskDo>& tasks);
  static bool isCompleted(const ZelCore::TaskDo& task);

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
