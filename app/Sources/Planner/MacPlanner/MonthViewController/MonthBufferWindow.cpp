/*
 * Steps whole months away from a date and widens both results to month bounds.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthBufferWindow.hpp"

namespace Vorna {

MonthBufferWindow MonthBufferWindow::around(Platform::Date date, const Platform::Calendar& calendar, int radius) {
  using Component = Platform::Calendar::Component;
  const Platform::Date lower = calendar.dateByAdding(Component::month, -radius, date).value_or(date);
  // The extra month lies on the later side: for 15 June and radius 1 the window runs from 1 May up
  // to 1 September, four months.
  const Platform::Date upper = calendar.dateByAdding(Component::month, radius + 1, date).value_or(date);
  const auto lowerMonth = calendar.dateInterval(Component::month, lower);
  const auto upperMonth = calendar.dateInterval(Component::month, upper);
  return {.start = lowerMonth ? lowerMonth->start : lower, .end = upperMonth ? upperMonth->end() : upper};
}

}  // namespace Vorna
