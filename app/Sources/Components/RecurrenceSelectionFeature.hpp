#pragma once

// The task's quick repeat presets: which one is marked and which one the user tapped. Turning a
// preset into a rule is the task editor's work; this feature only records the tap.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

struct RecurrenceSelectionFeature {
  struct State {
    // The constant preset list: "Daily", "Weekly", "Monthly", "Yearly", "Custom...".
    std::vector<std::string> intervals = presetIntervals();
    // The chosen preset, or the task's frequency ("weekly"); empty when none.
    std::string selectedInterval;
    // The day the row subtitles are worked out from.
    std::optional<Platform::Date> startDate;

    State() = default;
    State(std::optional<std::string> selected, std::optional<Platform::Date> start)
        : selectedInterval(selected.value_or("")), startDate(start) {}

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, intervals, selectedInterval, startDate)
  };

  struct IntervalButtonTapped {
    std::string interval;
  };
  using Action = std::variant<IntervalButtonTapped>;
  using Effect = Platform::Effect<Action>;

  static std::vector<std::string> presetIntervals();

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
