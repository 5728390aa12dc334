#pragma once

// The all-day row of one planner day column: its day, the shared list of all events, the hour
// height of the day grid and an identity. It keeps no list of its own and changes nothing; the
// grids lay out and draw all-day events on their own strip.

#include <optional>
#include <string>
#include <variant>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct AllDayEventsFeature {
  static constexpr double defaultHourHeight = 60;

  struct State {
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Event>> allEvents{SharedKeys::allEvents};
    Platform::Date date;
    double hourHeight = defaultHourHeight;
    std::string id;

    // The row of `day`, or of the current moment (the `date` dependency); a new identity from the
    // `uuid` dependency.
    explicit State(std::optional<Platform::Date> day = std::nullopt);

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allEvents, date, hourHeight, id)
  };

  using OnAppear = Platform::Tag<"onAppear">;
  using Action = std::variant<OnAppear>;
  using Effect = Platform::Effect<Action>;

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
