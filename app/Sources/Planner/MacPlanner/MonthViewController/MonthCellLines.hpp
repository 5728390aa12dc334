#pragma once

// The lines of one month day cell on their rows: the week's bars that continue into a neighbour
// keep their packed rows, one-day all-day items and timed items fill the rest (MonthLayoutSlot),
// and a cell keeps at most max(capacity + 4, 12) lines, counting the ones it drops.

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthAllDayRenderLine.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCellEventViewModel.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthEventLine.hpp"

namespace Vorna {

struct MonthCellLines {
  std::vector<MonthCellEventViewModel> lines;  // in slot order
  std::int64_t droppedCount = 0;               // lines beyond the cap

  // The most lines a cell of `capacity` rows keeps.
  static std::int64_t limit(std::int64_t capacity);

  // `bars` are the day's pieces of the week's bars by row, `barShowsTitle[i]` whether bar i writes
  // its title here; `timed` the day's timed lines in display order.
  static MonthCellLines make(std::span<const MonthAllDayRenderLine> bars, const std::vector<bool>& barShowsTitle,
                             std::span<const MonthEventLine> timed, const std::set<std::string>& selectedEventIDs,
                             std::int64_t capacity);

  bool operator==(const MonthCellLines&) const = default;
};

}  // namespace Vorna
