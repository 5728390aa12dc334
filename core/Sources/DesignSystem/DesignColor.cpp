/*
 * Gives each named design colour its source, through one of two helpers: a field of the current
 * palette, or an entry of the asset catalogue. Nothing is stored between calls, so a replaced
 * palette shows at the next call.
 */
#include "core/Sources/DesignSystem/DesignColor.hpp"

#include <string>

#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "core/Sources/DesignSystem/ZelCoreAsset.hpp"

namespace ZelCore::DesignColor {

namespace {
// Takes a pointer to member so that the field is read from the palette fetched in this call, not
// from one captured earlier.
ThemedColor palette(std::string ColorManager::*field) {
  return ThemedColor::same(Color::fromHex(currentColorManager().*field));
}
// Going through ZelCoreColors rather than findColor means an unknown name still yields a colour.
ThemedColor asset(std::string_view name) { return ZelCoreColors(name).color(); }
}  // namespace

ThemedColor background() { return asset(ZelCoreAsset::background); }
ThemedColor secondaryBackground() { return asset(ZelCoreAsset::secondaryBackground); }
ThemedColor sidebarBackground() { return asset(ZelCoreAsset::sidebarBackground); }
ThemedColor customAccentAlt() { return palette(&ColorManager::customAccent); }
ThemedColor green() { return palette(&ColorManager::green); }
// The asset differs by appearance, BCBCC0 in light and 6C6C70 in dark, while the palette field is
// BCBCBC in both.
ThemedColor lightGray() { return asset(ZelCoreAsset::lightGray); }
ThemedColor orange() { return palette(&ColorManager::orange); }
ThemedColor pink() { return palette(&ColorManager::pink); }
ThemedColor purple() { return palette(&ColorManager::purple); }
ThemedColor red() { return palette(&ColorManager::red); }
ThemedColor yellow() { return palette(&ColorManager::yellow); }
ThemedColor gray() { return palette(&ColorManager::gray); }
ThemedColor darkGray() { return asset(ZelCoreAsset::darkGray); }
ThemedColor border() { return asset(ZelCoreAsset::border); }
ThemedColor borderAlt() { return asset(ZelCoreAsset::border); }
ThemedColor borderHalf() { return asset(ZelCoreAsset::border).opacity(0.5); }
ThemedColor neutral() { return asset(ZelCoreAsset::neutral); }
ThemedColor customAccent() { return palette(&ColorManager::customAccent); }
ThemedColor overlayBackground() { return palette(&ColorManager::overlayBackground); }
ThemedColor overlayBorderHalf() { return palette(&ColorManager::overlayBorder).opacity(0.5); }
ThemedColor customAccentHalf() { return palette(&ColorManager::customAccent).opacity(0.5); }

}  // namespace ZelCore::DesignColor
