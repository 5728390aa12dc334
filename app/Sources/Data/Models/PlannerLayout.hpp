#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Vorna {

// The planner's span, stored in app storage as its raw text.
enum class PlannerLayout { day, week, month, year };

inline constexpr std::array<PlannerLayout, 4> allPlannerLayouts{PlannerLayout::day, PlannerLayout::week,
                                                               PlannerLayout::month, PlannerLayout::year};

// "Day", "Week", "Month", "Year".
std::string_view rawValue(PlannerLayout layout);
// Exact, case-sensitive match of one of the four raw texts; anything else gives nothing.
std::optional<PlannerLayout> plannerLayoutFromRawValue(std::string_view text);

}  // namespace Vorna
