#pragma once

#include <vector>

#include "app/Sources/Planner/MacPlanner/AllDaySegment.hpp"

namespace Vorna {

// One row of packed all-day bars: ascending, sharing no day (bars may touch).
struct PackedAllDayRow {
  std::vector<AllDaySegment> segments;

  bool operator==(const PackedAllDayRow&) const = default;
};

}  // namespace Vorna
