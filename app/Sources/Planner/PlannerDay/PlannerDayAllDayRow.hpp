#pragma once

// The all-day row of a planner day: the day, the loaded events, the hour height and an identity.
// Its one action changes nothing; the grids draw all-day events on their own strip.

#include <string>
#include <variant>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct PlannerDayAllDayRow {
  struct State {
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Event>> allEvents{SharedKeys::allEvents};
    Platform::Date date;
    double hourHeight = 60;
    std::string id;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allEvents, date, hourHeight, id)
  };
  using OnAppear = Platform::Tag<"onAppear">;
  using Action = std::variant<OnAppear>;
  using Effect = Platform::Effect<Action>;

  Effect reduce(State&, const Action&) const { return {}; }
};

}  // namespace Vorna
