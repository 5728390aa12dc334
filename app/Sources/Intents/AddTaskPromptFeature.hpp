#pragma once

// The launcher's "Add a Task" question: a title, Add (only for a title that is not blank) and
// Cancel. Once answered it takes nothing more; the window then closes and the command adds the
// task.

#include <optional>
#include <string>
#include <variant>

#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

struct AddTaskPromptFeature {
  struct State {
    std::string title;
    // The title as typed once Add was chosen (the intent trims it).
    std::optional<std::string> submitted;
    bool cancelled = false;

    bool canAdd() const;
    bool answered() const { return submitted.has_value() || cancelled; }

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, title, submitted, cancelled)
  };

  struct TitleChanged {
    std::string title;
    bool operator==(const TitleChanged&) const = default;
  };
  using AddTapped = Platform::Tag<"addTapped">;
  using CancelTapped = Platform::Tag<"cancelTapped">;
  using Action = std::variant<TitleChanged, AddTapped, CancelTapped>;
  using Effect = Platform::Effect<Action>;

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
