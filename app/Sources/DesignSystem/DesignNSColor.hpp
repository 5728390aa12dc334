#pragma once

// The colours of the hand-drawn views: the core module's colour assets in the given appearance,
// or a plain system colour when the catalogue lacks the asset.

#include <QColor>

#include <string_view>

#include "core/Sources/DesignSystem/Appearance.hpp"

namespace Vorna::DesignNSColor {

QColor background(ZelCore::Appearance a);           // fallback white
QColor secondaryBackground(ZelCore::Appearance a);  // fallback light grey
QColor sidebarBackground(ZelCore::Appearance a);    // fallback light grey
QColor border(ZelCore::Appearance a);               // fallback grey
QColor accent(ZelCore::Appearance a);               // "AccentColor", fallback grey
QColor gray(ZelCore::Appearance a);                 // fallback grey
QColor lightGray(ZelCore::Appearance a);            // fallback grey
// The label colour of hand-drawn text: black at 85 % in light, white at 85 % in dark.
QColor label(ZelCore::Appearance a);
// The secondary label colour of hand-drawn text: black at 50 % in light, white at 55 % in dark.
QColor secondaryLabel(ZelCore::Appearance a);

// The named asset, or `fallback` when there is none.
QColor named(std::string_view asset, ZelCore::Appearance a, const QColor& fallback);

}  // namespace Vorna::DesignNSColor
