// The edit of an occurrence of a repeating event: the series' own recurrence, saving the edit
// for a chosen scope and dropping it.

#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"

namespace Vorna {

EventEditorFeature::Effect EventEditorFeature::seriesRecurrenceFetch(const State&) { return {}; }

EventEditorFeature::Effect EventEditorFeature::reduceRecurring(State&, const Action&) const { return {}; }

}  // namespace Vorna
