#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"

namespace Vorna {

const PlannerAvailabilityOverlayState& PlannerAvailabilityOverlayState::empty() {
  static const PlannerAvailabilityOverlayState state{};
  return state;
}

}  // namespace Vorna
