#pragma once

// Whether a list row may be dragged now: a long press arms (or disarms) it, the end of a drag
// disarms it. The embedding list owns one state per row and reads `canDrag`.

#include <variant>

#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

struct DraggableListRowFeature {
  struct State {
    bool canDrag = false;
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, canDrag)
  };
  using DragEnded = Platform::Tag<"dragEnded">;
  using DraggedRow = Platform::Tag<"draggedRow">;
  using LongPressEnded = Platform::Tag<"longPressEnded">;
  using Action = std::variant<DragEnded, DraggedRow, LongPressEnded>;
  using Effect = Platform::Effect<Action>;

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
