#pragma once

#include <variant>

#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

// The general page of the settings window: the main window's display preferences, each a shared
// app-storage value, so a change here reaches the Today page and the sidebar at once.
struct GeneralSettingsFeature {
  struct State {
    Platform::Shared<bool> highlightDeadlinesInToday = makeHighlightDeadlinesInToday();
    // Kept with its key; no row of the page shows it.
    Platform::Shared<bool> showDaySummary = makeShowDaySummary();
    Platform::Shared<bool> showNewFeatures = makeShowNewFeatures();

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, highlightDeadlinesInToday, showDaySummary, showNewFeatures)
  };

  enum class Field { highlightDeadlinesInToday, showDaySummary, showNewFeatures };
  // Writes one preference's shared value under its lock (the two-way edit of one field).
  struct Binding {
    Field field = Field::showNewFeatures;
    bool value = false;
    bool operator==(const Binding&) const = default;
  };
  using SwitchToggled = Platform::Tag<"switchToggled">;
  using Action = std::variant<Binding, SwitchToggled>;
  using Effect = Platform::Effect<Action>;

  Effect reduce(State& state, const Action& action) const;

  static Platform::Shared<bool> makeHighlightDeadlinesInToday();
  static Platform::Shared<bool> makeShowDaySummary();
  static Platform::Shared<bool> makeShowNewFeatures();
};

}  // namespace Vorna
