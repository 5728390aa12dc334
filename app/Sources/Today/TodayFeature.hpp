#pragma once

// The Today page's feature as the detail column runs it. The page's lists and planner come with
// the Today page itself; until then its state is empty and it takes one action, which changes
// nothing.

#include <variant>

#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

struct TodayFeature {
  struct State {
    bool operator==(const State&) const = default;
  };
  using Idle = Platform::Tag<"idle">;
  using Action = std::variant<Idle>;
  using Effect = Platform::Effect<Action>;

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
