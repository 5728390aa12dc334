/*
 * Builds the planner state, giving the page and its day column one hour height.
 */
#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"

namespace Vorna {

PlannerFeature::State::State(std::optional<EventEditorFeature::State> editor, double height)
    : eventEditorState(std::move(editor)), hourHeight(height), plannerDayState(height) {}

}  // namespace Vorna
