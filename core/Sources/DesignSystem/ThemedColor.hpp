#pragma once

#include "core/Sources/DesignSystem/Appearance.hpp"
#include "core/Sources/Utils/Color.hpp"

namespace ZelCore {

// A colour as the design system hands it to views: one value per appearance, resolved when it is
// drawn. Palette colours look the same in both; asset colours differ.
struct ThemedColor {
  Color light;
  Color dark;

  static ThemedColor same(Color c) { return {c, c}; }
  Color resolved(Appearance appearance) const { return appearance == Appearance::dark ? dark : light; }
  // The same colour with its opacity multiplied by `factor` in both appearances.
  ThemedColor opacity(double factor) const {
    ThemedColor c = *this;
    c.light.opacity *= factor;
    c.dark.opacity *= factor;
    return c;
  }

  bool operator==(const ThemedColor&) const = default;
};

}  // namespace ZelCore
