/*
 * Supplies the program's maker of planner pages; the caller owns each page it returns.
 */
#include "app/Sources/Today/TodayPlannerPane.hpp"

#include "app/Sources/Planner/PlannerView.hpp"

namespace Vorna {

TodayPlannerPaneKey::Value TodayPlannerPaneKey::liveValue() {
  return [] { return std::unique_ptr<QWidget>(std::make_unique<PlannerView>()); };
}

}  // namespace Vorna
