#pragma once

// The multi-day all-day bars of one week row of the month grid, cut into one piece per day: the
// week's all-day items packed into rows once, so that a bar keeps its row in every cell it crosses.

#include <array>
#include <vector>

#include "app/Sources/Planner/MacPlanner/AllDayLayout.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthAllDayRenderLine.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDaySummary.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekPacking.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct MonthWeekBars {
  // Per day column, Sunday first: the pieces of that day, by row.
  std::array<std::vector<MonthAllDayRenderLine>, 7> days;

  const std::vector<MonthAllDayRenderLine>& day(std::size_t column) const { return days.at(column); }

  // From the all-day lines that carry their item's whole span, the first line met (earliest
  // column, then list order) of each item speaking for it. `summaries[c]` is column c's summary or
  // null.
  static MonthWeekBars build(Platform::Date weekStart, const std::array<const MonthDaySummary*, 7>& summaries,
                             const Platform::Calendar& calendar);
  // The same, packing the rows again only when the week's items differ from those `kept` was
  // packed from; `kept` then holds the new packing. `dayStarts` are the starts of the week's days
  // and of the next week's first when the caller keeps them (none: the calendar is asked).
  static MonthWeekBars build(Platform::Date weekStart, const std::array<const MonthDaySummary*, 7>& summaries,
                             const Platform::Calendar& calendar, MonthWeekPacking& kept,
                             AllDayLayout::KnownDayStarts dayStarts = {});

  bool operator==(const MonthWeekBars&) const = default;
};

}  // namespace Vorna
