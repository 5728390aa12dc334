#pragma once

#include <vector>

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "platform/Base/DateInterval.hpp"

namespace Vorna {

class WeekViewController;

// What the week grid's controller tells its coordinator: the timed items now selected, and the
// days now visible (from the first visible day's start to the start of the day after the last).
class WeekViewControllerDelegate {
 public:
  virtual ~WeekViewControllerDelegate() = default;
  virtual void didChangeSelectedEvents(WeekViewController& sender, const std::vector<CalendarEvent>& records) = 0;
  virtual void didChangeVisibleRange(WeekViewController& sender, const Platform::DateInterval& interval) = 0;
};

}  // namespace Vorna
