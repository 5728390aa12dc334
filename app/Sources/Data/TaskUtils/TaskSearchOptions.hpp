#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna::TaskUtils {

// One task search request: the text to look for, whether done tasks count, how many hits at most,
// and an optional window the task's relevant date must fall in (both ends included).
struct TaskSearchOptions {
  std::string query;
  bool includeCompleted = false;
  std::int64_t limit = 1;
  std::optional<Platform::Date> dateIntervalStart;
  std::optional<Platform::Date> dateIntervalEnd;

  // A request over an explicit window; the limit is kept within 1…100.
  TaskSearchOptions(std::string text, bool withCompleted, std::int64_t maximum,
                    std::optional<Platform::Date> start, std::optional<Platform::Date> end);

  // A request over one calendar day (from its start to the next day's start), or over all dates
  // without a day. The limit is at least 1 and has no upper bound here.
  static TaskSearchOptions forDay(std::string query, bool includeCompleted, std::int64_t limit,
                                  std::optional<Platform::Date> day,
                                  const Platform::Calendar& calendar = Platform::Calendar::current());

  bool operator==(const TaskSearchOptions&) const = default;
};

}  // namespace Vorna::TaskUtils
