/*
 * Builds two views of the design colours: the picker's list, copied out of whichever palette is
 * current, and single asset colours looked up by name, which no palette change affects.
 */
#include "core/Sources/DesignSystem/ColorManager.hpp"

#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "core/Sources/DesignSystem/ZelCoreAsset.hpp"

namespace ZelCore {

std::vector<std::string> ColorManager::selectableColorHexes() {
  // One copy serves the whole list, so its 20 entries come from the same palette.
  const ColorManager p = currentColorManager();
  return {p.skyBlue,      p.classicBlue,   p.royalBlue,     p.grassGreen,     p.appleGreen,
          p.leafGreen,    p.softYellow,    p.sunnyOrange,   p.carrotOrange,   p.vibrantOrange,
          p.coral,        p.strongRed,     p.watermelonPink, p.magentaPink,   p.violet,
          p.classicPurple, p.deepViolet,   p.navyBlue,      p.lightGray,      p.darkGray};
}

std::optional<Color> ColorManager::assetColor(std::string_view name) {
  const auto asset = ZelCoreAsset::findColor(name);
  if (!asset) return std::nullopt;
  return asset->light;
}

}  // namespace ZelCore
