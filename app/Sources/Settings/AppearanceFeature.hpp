#pragma once

#include <string>
#include <variant>

#include "app/Sources/DesignSystem/FontManager.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

// The settings window's appearance page: the text size (written by the page's slider straight into
// the shared "fontFactor") and the design of titles, stored through the font manager.
struct AppearanceFeature {
  struct State {
    // The palette's accent colour as "RRGGBB", read from the `colorManager` dependency when the
    // state is made.
    std::string accentColor = initialAccentColor();
    // The user's text scale, shared with every scaled font: a change here applies everywhere at once.
    Platform::Shared<double> fontFactor = makeFontFactor();

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, accentColor, fontFactor)
  };

  struct FontDesignButtonTapped {
    FontDesign design = FontDesign::rounded;
    bool operator==(const FontDesignButtonTapped&) const = default;
  };
  using Action = std::variant<Platform::BindingAction<State>, FontDesignButtonTapped>;
  using Effect = Platform::Effect<Action>;

  Effect reduce(State& state, const Action& action) const;

  static std::string initialAccentColor();
  static Platform::Shared<double> makeFontFactor();
};

}  // namespace Vorna
