#pragma once

// The day grid's coordinator: the week coordinator in its day layout. It saves the day grid's
// edits as the week's does, writes the shown day as the display range, titles it by its own
// month, fetches nothing of its own, and opens a new controller on today while keeping the day
// the user chose on the controller it already holds.
//
//   auto day = std::make_shared<DayCoordinator>();
//   MacPlannerDayView view(true, day);

#include <memory>

#include "app/Sources/Planner/MacPlanner/WeekCoordinator.hpp"

namespace Vorna {

class DayCoordinator final : public WeekCoordinator {
 public:
  explicit DayCoordinator(Manager manager = Manager::live()) : WeekCoordinator(Layout::day, std::move(manager)) {}
};

}  // namespace Vorna
