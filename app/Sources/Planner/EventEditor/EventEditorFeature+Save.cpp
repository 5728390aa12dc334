// Saving: the draft (with a Meet conference when one was asked for), the pending edit of a stored
// event, and the meeting link.

#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"

namespace Vorna {

EventEditorFeature::Effect EventEditorFeature::reduceSave(State&, const Action&) const { return {}; }

}  // namespace Vorna
