#pragma once

// What the canvas refresh needs of the controller, taken on the main actor and read on a worker.
// The record lists are shared, so taking one copies no record.

#include <memory>
#include <optional>
#include <vector>

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "app/Sources/Planner/MacPlanner/DayRange.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct VisibleCanvasSnapshot {
  Platform::Calendar calendar = Platform::Calendar::current();
  DayRange dayRange;  // the visible columns, inside the grid
  Platform::Date baseDate;
  std::optional<Platform::Date> lastVisibleStartDate;
  std::optional<Platform::Date> lastVisibleEndDate;
  std::shared_ptr<const std::vector<CalendarEvent>> timedEvents;
  std::vector<CalendarEvent> currentCanvasEvents;
  bool isLiveScrolling = false;
};

}  // namespace Vorna
