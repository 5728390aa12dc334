#pragma once

#include <unordered_map>
#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthEventLine.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// The lines of one day of the month grid, each group in display order.
struct MonthDaySummary {
  std::vector<MonthEventLine> allDay;
  std::vector<MonthEventLine> timed;

  bool operator==(const MonthDaySummary&) const = default;
};

// The summaries of a window of days, keyed by each day's local start; a day without lines has none.
using MonthDaySummaries = std::unordered_map<Platform::Date, MonthDaySummary>;

}  // namespace Vorna
