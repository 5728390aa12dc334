#include "core/Sources/DesignSystem/ColorManager.hpp"

#include <array>
#include <utility>

namespace ZelCore {

std::optional<Color> ColorManager::assetColor(std::string_view name) {
  // The asset catalogue: one entry per named colour.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 1> assets = {{
      {"DarkGray", "48484A"},
  }};
  for (const auto& [assetName, hex] : assets) {
    if (assetName == name) return Color::fromHex(hex);
  }
  return std::nullopt;
}

}  // namespace ZelCore
