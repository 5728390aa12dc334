#pragma once

// The all-day rows of one week row of the month grid as last packed, with everything the packing
// read: the week's start and the week's items (id, title, start, end, colour) in the order met. The
// packing orders by start, length and title, so a change to any of them packs again; a
// synchronisation that leaves them all as they were (a timed item renamed or moved) reuses the rows.
// Kept under one calendar: its keeper drops it when the rows' dates change.

#include <vector>

#include "app/Sources/Planner/MacPlanner/AllDayEvent.hpp"
#include "app/Sources/Planner/MacPlanner/PackedAllDayRow.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct MonthWeekPacking {
  Platform::Date weekStart;
  std::vector<AllDayEvent> events;  // the packing's input
  std::vector<PackedAllDayRow> rows;  // its result, AllDayLayout::packRows over the week's columns 0 … 7
};

}  // namespace Vorna
