#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"

namespace Vorna {

// Nobody can be picked for a meeting yet (the toolbar has no people field), so the search, the
// selection and the availability fetch start nothing. What holds with nobody selected holds here:
// a new range drops entries of people no longer selected, and a refresh clears the toolbar's
// overlay entry.
PlannerFeature::Effect PlannerFeature::reduceMeeting(State& state, const Action& action) const {
  return std::visit(Platform::overloaded{
                        [&](const PlannerDisplayRangeChanged&) -> Effect {
                          state.reconcileParticipantAvailability();
                          return {};
                        },
                        [&](const RefreshPlannerMeetingAvailability&) -> Effect {
                          if (state.plannerMeetingContext.value().selectedPeople.empty()) {
                            updateAvailabilityOverlay(state);
                          } else {
                            state.reconcileParticipantAvailability();
                          }
                          return {};
                        },
                        [](const auto&) -> Effect { return {}; },
                    },
                    action);
}

}  // namespace Vorna
