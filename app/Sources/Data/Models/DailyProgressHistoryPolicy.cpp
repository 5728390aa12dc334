/*
 * Groups the records in a map keyed by the start of their day, sorted in descending order, then
 * moves the entries out until the cap is reached. Dates may come in any order, but among records
 * of one day the input order decides which survives.
 */
#include "app/Sources/Data/Models/DailyProgressHistoryPolicy.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace Vorna {

std::int64_t DailyProgressHistoryPolicy::clampedDays(std::int64_t days) { return std::clamp<std::int64_t>(days, 1, maxEntries); }

std::vector<DailyProgress> DailyProgressHistoryPolicy::normalized(const std::vector<DailyProgress>& history,
                                                                  const Platform::Calendar& calendar) {
  // Newest day first; for each day the last record of the given order wins.
  std::map<Platform::Date, DailyProgress, std::greater<>> byDay;
  for (const DailyProgress& record : history) {
    const Platform::Date day = calendar.startOfDay(record.date);
    byDay.insert_or_assign(day, DailyProgress(record.id, day, record.tasksCompleted));
  }
  std::vector<DailyProgress> result;
  result.reserve(std::min<std::size_t>(byDay.size(), maxEntries));
  for (auto& [day, record] : byDay) {
    // The cap counts merged days, not input records: 500 records spread over 200 days give 200
    // entries.
    if (std::cmp_greater_equal(result.size(), maxEntries)) break;
    result.push_back(std::move(record));
  }
  return result;
}

}  // namespace Vorna
