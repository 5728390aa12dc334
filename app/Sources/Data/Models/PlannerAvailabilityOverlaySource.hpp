#pragma once

namespace Vorna {

// Who wrote an entry of the availability overlay: the planner toolbar's meeting search or the
// event editor.
enum class PlannerAvailabilityOverlaySource { plannerToolbar, eventEditor };

}  // namespace Vorna
