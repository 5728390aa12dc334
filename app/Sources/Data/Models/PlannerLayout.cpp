/*
 * Converts planner layouts to their stored texts and back, the reverse going through rawValue so
 * that both directions agree.
 */
#include "app/Sources/Data/Models/PlannerLayout.hpp"

namespace Vorna {

std::string_view rawValue(PlannerLayout layout) {
  switch (layout) {
    case PlannerLayout::day: return "Day";
    case PlannerLayout::week: return "Week";
    case PlannerLayout::month: return "Month";
    case PlannerLayout::year: return "Year";
  }
  // Reached only by a value outside the enum.
  return "Week";
}

std::optional<PlannerLayout> plannerLayoutFromRawValue(std::string_view text) {
  for (const PlannerLayout layout : allPlannerLayouts) {
    if (rawValue(layout) == text) return layout;
  }
  return std::nullopt;
}

}  // namespace Vorna
