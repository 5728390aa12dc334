#pragma once

#include "core/Sources/DesignSystem/TextStyle.hpp"

namespace ZelCore {

// All text is sized from one table of base sizes per text style, times the user's text scale,
// the shared app-storage value "fontFactor".
struct FontSizeManager {
  // Points at a text scale of 1.
  static double baseSize(TextStyle style);
  static double size(TextStyle style, double factor) { return baseSize(style) * factor; }
  // The base size times the current shared "fontFactor".
  static double scaledSize(TextStyle style);
  // Semibold for the titles, medium for the headline, regular for the rest.
  static FontWeight defaultWeight(TextStyle style);
  // The large title is set a little tighter.
  static double tracking(TextStyle style) { return style == TextStyle::largeTitle ? -0.1 : 0; }
};

// Hides content once the user's text scale grows beyond what a crowded row can hold.
struct FontFactorVisibilityPolicy {
  static constexpr double defaultMaximum = 1.6;
  static constexpr double extendedMaximum = 1.9;
  // Strictly greater: at exactly the maximum the content still shows.
  static bool shouldHide(double factor, double maximum) { return factor > maximum; }
};

}  // namespace ZelCore
