/*
 * Checks how a day's rows are shared out between all-day bars, whose rows are fixed, and floating
 * and timed items, which take the free rows from the top down.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthLayoutSlot.hpp"

using Vorna::MonthLayoutSlot;

namespace {

// An anchored slot carries its row twice, while the index of a floating or timed slot counts
// within its own kind.
MonthLayoutSlot anchored(std::int64_t row) { return {row, MonthLayoutSlot::Anchored{row}}; }
MonthLayoutSlot floating(std::int64_t row, std::int64_t i) { return {row, MonthLayoutSlot::Floating{i}}; }
MonthLayoutSlot timed(std::int64_t row, std::int64_t i) { return {row, MonthLayoutSlot::Timed{i}}; }

// Slots come back in row order. A bar alone on row 3 gives one slot and no padding for rows 0 to
// 2; add a timed item and it takes row 0, ahead of the bar.
TEST(MonthLayoutSlot, BarsKeepTheirRowsAndTheRestFillsTheGapsFloatingFirst) {
  struct Row {
    const char* name;
    std::set<std::int64_t> bars;
    std::int64_t floatingCount;
    std::int64_t timedCount;
    std::vector<MonthLayoutSlot> expected;
  };
  const std::vector<Row> rows{
      {"no bars", {}, 2, 3, {floating(0, 0), floating(1, 1), timed(2, 0), timed(3, 1), timed(4, 2)}},
      {"bars on 0 and 2", {0, 2}, 1, 2, {anchored(0), floating(1, 0), anchored(2), timed(3, 0), timed(4, 1)}},
      {"a bar on 3 alone", {3}, 0, 0, {anchored(3)}},
      {"a bar on 3 and one timed", {3}, 0, 1, {timed(0, 0), anchored(3)}},
      {"bars on 0 and 1", {0, 1}, 3, 0, {anchored(0), anchored(1), floating(2, 0), floating(3, 1), floating(4, 2)}},
      {"gaps take timed items once floating ones run out", {0, 3}, 1, 3,
       {anchored(0), floating(1, 0), timed(2, 0), anchored(3), timed(4, 1), timed(5, 2)}},
      {"nothing", {}, 0, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MonthLayoutSlot::assign(row.bars, row.floatingCount, row.timedCount), row.expected);
  }
}

}  // namespace
