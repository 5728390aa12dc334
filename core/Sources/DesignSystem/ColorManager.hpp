#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Sources/Utils/Color.hpp"

namespace ZelCore {

// The design palette: named colours as six upper-case hex digits without "#". Obtained through
// the dependency `colorManager` at the moment of use.
struct ColorManager {
  std::string customAccent = "3E95FF";
  std::string gray = "929597";
  std::string green = "54CE44";
  std::string yellow = "FF9D10";
  std::string red = "FE3131";

  bool operator==(const ColorManager&) const = default;

  // The core module's asset colours by name ("DarkGray"); nothing for an unknown name.
  static std::optional<Color> assetColor(std::string_view name);
};

}  // namespace ZelCore
