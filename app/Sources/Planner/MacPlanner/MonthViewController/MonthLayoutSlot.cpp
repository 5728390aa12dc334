/*
 * Fills the rows of a month day cell in one walk from the top: rows held by bars keep their place,
 * and the free rows between them go to floating items, then timed ones. Two counters carry on from
 * the gaps to the rows below the last bar, so no item is placed twice or skipped.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthLayoutSlot.hpp"

#include <algorithm>

namespace Vorna {

std::vector<MonthLayoutSlot> MonthLayoutSlot::assign(const std::set<std::int64_t>& anchoredRows,
                                                     std::int64_t floatingCount, std::int64_t timedCount) {
  std::vector<MonthLayoutSlot> placed;
  floatingCount = std::max<std::int64_t>(floatingCount, 0);
  timedCount = std::max<std::int64_t>(timedCount, 0);
  placed.reserve(anchoredRows.size() + static_cast<std::size_t>(floatingCount + timedCount));
  std::int64_t nextFloating = 0;
  std::int64_t nextTimed = 0;
  std::int64_t nextRow = 0;
  if (!anchoredRows.empty()) {
    const std::int64_t top = std::max<std::int64_t>(*anchoredRows.rbegin(), 0);
    // With bars on rows 0 and 2, one floating and two timed items, row 1 takes the floating item
    // and the timed ones land on rows 3 and 4.
    for (std::int64_t row = 0; row <= top; ++row) {
      if (anchoredRows.contains(row)) {
        placed.push_back({row, Anchored{row}});
      } else if (nextFloating < floatingCount) {
        placed.push_back({row, Floating{nextFloating++}});
      } else if (nextTimed < timedCount) {
        placed.push_back({row, Timed{nextTimed++}});
      }
    }
    nextRow = top + 1;
  }
  while (nextFloating < floatingCount) placed.push_back({nextRow++, Floating{nextFloating++}});
  while (nextTimed < timedCount) placed.push_back({nextRow++, Timed{nextTimed++}});
  return placed;
}

}  // namespace Vorna
