#pragma once

#include <string>

#include "platform/Shared/Shared.hpp"

namespace Vorna {

// The settings window's appearance page.
struct AppearanceFeature {
  struct State {
    // The palette's accent colour as "RRGGBB", read from the `colorManager` dependency when the
    // state is made.
    std::string accentColor = initialAccentColor();
    // The user's text scale, shared with every scaled font: a change here applies everywhere at once.
    Platform::Shared<double> fontFactor = makeFontFactor();

    bool operator==(const State&) const = default;
  };

  static std::string initialAccentColor();
  static Platform::Shared<double> makeFontFactor();
};

}  // namespace Vorna
