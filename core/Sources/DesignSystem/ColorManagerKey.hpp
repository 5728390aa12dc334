#pragma once

#include <string_view>

#include "core/Sources/DesignSystem/ColorManager.hpp"

namespace ZelCore {

// The dependency `colorManager`: the palette built with its default texts, in every mode (reading
// it never fails, tests included).
struct ColorManagerProvider {
  using Value = ColorManager;
  static constexpr std::string_view name = "colorManager";
  static ColorManager liveValue() { return ColorManager{}; }
  static ColorManager testValue() { return ColorManager{}; }
};
using ColorManagerKey = ColorManagerProvider;

// The palette of the dependencies current on this thread or task.
ColorManager currentColorManager();

}  // namespace ZelCore
