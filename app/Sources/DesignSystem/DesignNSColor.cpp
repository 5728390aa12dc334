/*
 * Looks each colour up in the core catalogue by asset name and resolves it for the appearance the
 * caller passes, so no widget is asked here. The two label colours skip the catalogue and are
 * fixed values.
 */
#include "app/Sources/DesignSystem/DesignNSColor.hpp"

#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/ZelCoreAsset.hpp"

namespace Vorna::DesignNSColor {

namespace ZA = ZelCore::ZelCoreAsset;

// The fallback is returned as given and does not follow the appearance: without its asset,
// background is white in dark too.
QColor named(std::string_view asset, ZelCore::Appearance a, const QColor& fallback) {
  const auto found = ZA::findColor(asset);
  return found ? Theme::resolve(*found, a) : fallback;
}

QColor background(ZelCore::Appearance a) { return named(ZA::background, a, Qt::white); }
QColor secondaryBackground(ZelCore::Appearance a) { return named(ZA::secondaryBackground, a, Qt::lightGray); }
QColor sidebarBackground(ZelCore::Appearance a) { return named(ZA::sidebarBackground, a, Qt::lightGray); }
QColor border(ZelCore::Appearance a) { return named(ZA::border, a, Qt::gray); }
QColor accent(ZelCore::Appearance a) { return named(ZA::accentColor, a, Qt::gray); }
QColor gray(ZelCore::Appearance a) { return named(ZA::gray, a, Qt::gray); }
QColor lightGray(ZelCore::Appearance a) { return named(ZA::lightGray, a, Qt::gray); }

// Translucent, so the surface behind shows through: 0.85 black over white comes out near grey 38
// of 255.
QColor label(ZelCore::Appearance a) {
  return a == ZelCore::Appearance::dark ? QColor::fromRgbF(1, 1, 1, 0.85f) : QColor::fromRgbF(0, 0, 0, 0.85f);
}

QColor secondaryLabel(ZelCore::Appearance a) {
  return a == ZelCore::Appearance::dark ? QColor::fromRgbF(1, 1, 1, 0.55f) : QColor::fromRgbF(0, 0, 0, 0.5f);
}

}  // namespace Vorna::DesignNSColor
