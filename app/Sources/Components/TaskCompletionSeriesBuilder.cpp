/*
 * Counts completion dates into calendar buckets. Each range has a method that lays out its buckets
 * by calendar steps around referenceDate and passes them to counted, the shared last step that
 * finds the bucket of each date and makes the points. The steps go through the calendar and not
 * through fixed numbers of seconds, so days and months keep the lengths the calendar gives them.
 * Nothing is kept between calls, and the dates may come in any order.
 */
#include "app/Sources/Components/TaskCompletionSeriesBuilder.hpp"

#include <algorithm>
#include <string_view>

#include "core/Sources/Models/TaskDo.hpp"

namespace Vorna {

namespace {
using Component = Platform::CalendarComponent;
constexpr std::string_view completedListID = "completed";
constexpr int hoursInDaySeries = 24;
constexpr int monthWindowDays = 30;
constexpr int monthBucketDays = 7;
constexpr int monthsInYearSeries = 12;
}  // namespace

// Both conditions are needed: a done task filed under another project is not counted.
bool TaskCompletionSeriesBuilder::isCompleted(const ZelCore::TaskDo& task) {
  return task.done && task.projectID == completedListID;
}

// The header only forward-declares TaskDo, so its template reads the field through this function.
// The reference points into the task and is valid no longer than the task itself.
const std::optional<Platform::Date>& TaskCompletionSeriesBuilder::completionDateField(const ZelCore::TaskDo& task) {
  return task.completionDate;
}

std::optional<Platform::Date> TaskCompletionSeriesBuilder::completionDate(const ZelCore::TaskDo& task) {
  if (!isCompleted(task)) return std::nullopt;
  return task.completionDate;
}

// The buckets must be in ascending order for the search to work. There is one point per bucket,
// also for those with a count of 0, and no buckets give no points.
std::vector<TimeSeriesPoint> TaskCompletionSeriesBuilder::counted(const std::vector<Platform::DateInterval>& buckets,
                                                                  const std::vector<Platform::Date>& dates) {
  std::vector<double> values(buckets.size(), 0);
  if (!buckets.empty()) {
    // The buckets follow each other; a binary search over their starts finds a date's bucket.
    std::vector<Platform::Date> starts;
    starts.reserve(buckets.size());
    for (const auto& bucket : buckets) starts.push_back(bucket.start);
    const Platform::Date first = buckets.front().start;
    const Platform::Date last = buckets.back().end();
    for (const Platform::Date date : dates) {
      // Dates outside the window are left out. The lower check also guarantees that the search
      // below finds at least one start, so the subtraction of 1 cannot go below zero.
      if (date < first || !(date < last)) continue;
      // Finds the first start after the date; the bucket before it is the one wanted. With starts
      // 0, 10 and 20, a date of 10 gives position 2 and so index 1.
      const auto after = std::upper_bound(starts.begin(), starts.end(), date);
      const auto index = static_cast<std::size_t>(after - starts.begin()) - 1;
      // Drops a date that falls in a gap, which can arise when a caller had to skip a bucket.
      if (date < buckets[index].end()) values[index] += 1;
    }
  }
  std::vector<TimeSeriesPoint> points;
  points.reserve(buckets.size());
  for (std::size_t i = 0; i < buckets.size(); ++i) points.push_back(TimeSeriesPoint::make(buckets[i], values[i]));
  return points;
}

std::vector<TimeSeriesPoint> TaskCompletionSeriesBuilder::daySeries(const std::vector<Platform::Date>& dates) const {
  const auto hour = calendar.dateInterval(Component::hour, referenceDate);
  // The window is anchored at the end of the current hour. At 14:20 that is 15:00, so it starts at
  // 15:00 a day earlier and the last bucket runs from 14:00 to 15:00.
  const Platform::Date anchor = hour ? hour->end() : referenceDate;
  const Platform::Date windowStart = calendar.dateByAdding(Component::hour, -hoursInDaySeries, anchor).value_or(anchor);
  std::vector<Platform::DateInterval> buckets;
  for (int i = 0; i < hoursInDaySeries; ++i) {
    const auto start = calendar.dateByAdding(Component::hour, i, windowStart);
    // A step the calendar cannot make leaves its bucket out, so the series may then be shorter.
    if (!start) continue;
    const auto end = calendar.dateByAdding(Component::hour, 1, *start);
    if (!end) continue;
    buckets.push_back(Platform::DateInterval::fromTo(*start, *end));
  }
  return counted(buckets, dates);
}

std::vector<TimeSeriesPoint> TaskCompletionSeriesBuilder::weekSeries(int dayCount, const std::vector<Platform::Date>& dates) const {
  if (dayCount <= 0) return {};
  const Platform::Date today = calendar.startOfDay(referenceDate);
  // Today is one of the days, hence one less to go back: for 7 days on 10 May the window starts on
  // 4 May.
  const Platform::Date windowStart = calendar.dateByAdding(Component::day, -(dayCount - 1), today).value_or(today);
  std::vector<Platform::DateInterval> buckets;
  for (int i = 0; i < dayCount; ++i) {
    const auto start = calendar.dateByAdding(Component::day, i, windowStart);
    if (!start) continue;
    const auto end = calendar.dateByAdding(Component::day, 1, *start);
    if (!end) continue;
    buckets.push_back(Platform::DateInterval::fromTo(*start, *end));
  }
  return counted(buckets, dates);
}

std::vector<TimeSeriesPoint> TaskCompletionSeriesBuilder::monthSeries(const std::vector<Platform::Date>& dates) const {
  // The window ends at the start of tomorrow, so that all of today is inside. On 30 June it runs
  // from 1 June to 1 July, and its last bucket from 29 June to 1 July.
  const Platform::Date windowEnd =
      calendar.dateByAdding(Component::day, 1, calendar.startOfDay(referenceDate)).value_or(referenceDate);
  const Platform::Date windowStart = calendar.dateByAdding(Component::day, -monthWindowDays, windowEnd).value_or(windowEnd);
  std::vector<Platform::DateInterval> buckets;
  for (Platform::Date cursor = windowStart; cursor < windowEnd;) {
    // If the calendar gives no next date, a single bucket takes the rest of the window.
    const Platform::Date next = calendar.dateByAdding(Component::day, monthBucketDays, cursor).value_or(windowEnd);
    buckets.push_back(Platform::DateInterval::fromTo(cursor, std::min(next, windowEnd)));
    if (!(cursor < next)) break;  // a calendar that cannot move on ends the window here
    cursor = next;
  }
  return counted(buckets, dates);
}

std::vector<TimeSeriesPoint> TaskCompletionSeriesBuilder::yearSeries(const std::vector<Platform::Date>& dates) const {
  const auto month = calendar.dateInterval(Component::month, referenceDate);
  // Counting from the start of the month avoids stepping from a day such as the 31st, which
  // shorter months lack. In March the window starts on 1 April of the year before.
  const Platform::Date anchor = month ? month->start : referenceDate;
  const Platform::Date windowStart =
      calendar.dateByAdding(Component::month, -(monthsInYearSeries - 1), anchor).value_or(anchor);
  std::vector<Platform::DateInterval> buckets;
  for (int i = 0; i < monthsInYearSeries; ++i) {
    const auto start = calendar.dateByAdding(Component::month, i, windowStart);
    if (!start) continue;
    const auto end = calendar.dateByAdding(Component::month, 1, *start);
    if (!end) continue;
    buckets.push_back(Platform::DateInterval::fromTo(*start, *end));
  }
  return counted(buckets, dates);
}

std::vector<TimeSeriesPoint> TaskCompletionSeriesBuilder::series(TimeSeriesRange range,
                                                                 const std::vector<Platform::Date>& dates) const {
  switch (range) {
    case TimeSeriesRange::day:
      return daySeries(dates);
    case TimeSeriesRange::week:
      return weekSeries(7, dates);
    case TimeSeriesRange::month:
      return monthSeries(dates);
    case TimeSeriesRange::year:
      return yearSeries(dates);
  }
  // Reached by a value that matches none of the cases above.
  return {};
}

}  // namespace Vorna
