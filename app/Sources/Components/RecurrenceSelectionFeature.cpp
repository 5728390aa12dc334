#include "app/Sources/Components/RecurrenceSelectionFeature.hpp"

namespace Vorna {

std::vector<std::string> RecurrenceSelectionFeature::presetIntervals() {
  return {"Daily", "Weekly", "Monthly", "Yearly", "Custom..."};
}

RecurrenceSelectionFeature::Effect RecurrenceSelectionFeature::reduce(State& state, const Action& action) const {
  // Any text is taken as it comes: the rows only ever send their own entries.
  state.selectedInterval = std::get<IntervalButtonTapped>(action).interval;
  return Effect::none();
}

}  // namespace Vorna
