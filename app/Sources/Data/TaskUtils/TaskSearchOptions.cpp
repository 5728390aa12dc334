/*
 * Builds search requests either from an explicit window, with the limit held to 100, or from a
 * calendar day, without that cap.
 */
#include "app/Sources/Data/TaskUtils/TaskSearchOptions.hpp"

#include <algorithm>
#include <utility>

namespace Vorna::TaskUtils {

TaskSearchOptions::TaskSearchOptions(std::string text, bool withCompleted, std::int64_t maximum,
                                     std::optional<Platform::Date> start, std::optional<Platform::Date> end)
    : query(std::move(text)),
      includeCompleted(withCompleted),
      limit(std::clamp<std::int64_t>(maximum, 1, 100)),
      dateIntervalStart(start),
      dateIntervalEnd(end) {}

TaskSearchOptions TaskSearchOptions::forDay(std::string query, bool includeCompleted, std::int64_t limit,
                                            std::optional<Platform::Date> day,
                                            const Platform::Calendar& calendar) {
  std::optional<Platform::Date> start;
  std::optional<Platform::Date> end;
  if (day) {
    start = calendar.startOfDay(*day);
    // Adding a calendar day instead of 86,400 seconds keeps the end right when a clock change
    // makes the day shorter or longer.
    end = calendar.dateByAdding(Platform::Calendar::Component::day, 1, *start);
  }
  // The constructor would cap the limit, so it gets a 1 here and the real limit is set afterwards:
  // 500 stays 500, and 0 becomes 1.
  TaskSearchOptions options(std::move(query), includeCompleted, 1, start, end);
  options.limit = std::max<std::int64_t>(limit, 1);
  return options;
}

}  // namespace Vorna::TaskUtils
