#pragma once

// Which of the controller's timed records the canvas holds: those within 14 days of the visible
// columns, and only when something the canvas draws changed or the visible days moved. Pure; the
// controller runs `compute` on a worker and applies the result if its generation is still current.

#include <functional>
#include <optional>
#include <vector>

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/VisibleCanvasSnapshot.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct WeekCanvasWindow {
  static constexpr int bufferDays = 14;

  struct Result {
    Platform::Date visibleStart;
    Platform::Date visibleEnd;
    std::vector<CalendarEvent> events;
  };

  // Nothing when the dates cannot be formed, when `cancelled` answers true, or when the canvas
  // needs no update.
  static std::optional<Result> compute(const VisibleCanvasSnapshot& snapshot, const std::function<bool()>& cancelled = {});

  // Whether the candidates differ from what the canvas draws in length, ids, or an item's start,
  // end, title, location, colour or done state; otherwise whether the visible days moved.
  static bool needsCanvasUpdate(const std::vector<CalendarEvent>& current, const std::vector<CalendarEvent>& candidates,
                                bool rangeChanged);
};

}  // namespace Vorna
