/*
 * Reducer for a row's drag permission: it answers its three actions by changing canDrag or leaving
 * it alone, and returns no effect for any of them.
 */
#include "app/Sources/Components/DraggableListRowFeature.hpp"

namespace Vorna {

DraggableListRowFeature::Effect DraggableListRowFeature::reduce(State& state, const Action& action) const {
  return std::visit(Platform::overloaded{
                        [&](const DragEnded&) {
                          // Set rather than toggled, so a repeated end leaves the row disarmed.
                          state.canDrag = false;
                          return Effect::none();
                        },
                        [&](const DraggedRow&) { return Effect::none(); },
                        [&](const LongPressEnded&) {
                          state.canDrag = !state.canDrag;
                          return Effect::none();
                        },
                    },
                    action);
}

}  // namespace Vorna
