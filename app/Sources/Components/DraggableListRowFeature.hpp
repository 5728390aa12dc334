#pragma once

// Whether a list row may be dragged now: a long press arms (or disarms) it, the end of a drag
// disarms it.

#include <variant>

#include "platform/Feature/Effect.hpp"

namespace Vorna {

struct DraggableListRowFeature {
  struct State {
    bool canDrag = false;
    bool operator==(const State&) const = default;
  };
  struct DragEnded {
    bool operator==(const DragEnded&) const = default;
  };
  struct DraggedRow {
    bool operator==(const DraggedRow&) const = default;
  };
  struct LongPressEnded {
    bool operator==(const LongPressEnded&) const = default;
  };
  using Action = std::variant<DragEnded, DraggedRow, LongPressEnded>;

  Platform::Effect<Action> reduce(State& state, const Action& action) const {
    if (std::holds_alternative<LongPressEnded>(action)) state.canDrag = !state.canDrag;
    if (std::holds_alternative<DragEnded>(action)) state.canDrag = false;
    return Platform::Effect<Action>::none();
  }
};

}  // namespace Vorna
