#pragma once

// The "+N" box of a crowded slot: the items of a cluster that do not fit side by side at a readable
// width, gathered behind one box in the cluster's last shown column. A click on it lists them.

#include <cstdint>
#include <vector>

#include <QRectF>

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"

namespace Vorna {

struct TimedEventOverflow {
  std::int64_t dayIndex = 0;
  QRectF frame;                       // document coordinates, as the boxes beside it
  std::vector<CalendarEvent> events;  // the items behind the box, in the layout's order

  bool operator==(const TimedEventOverflow&) const = default;
};

}  // namespace Vorna
