#pragma once

// Turning the design system's colours into Qt colours for the widget that draws them. A widget
// draws in the appearance set on it or its nearest ancestor (setAppearance: previews, snapshots),
// else in the desktop's colour scheme.

#include <QColor>
#include <QWidget>

#include <optional>

#include "core/Sources/DesignSystem/Appearance.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"

namespace Vorna::Theme {

ZelCore::Appearance appearanceOf(const QWidget* widget);
// Pins the appearance of a widget and everything inside it; nullopt follows the desktop again.
void setAppearance(QWidget& widget, std::optional<ZelCore::Appearance> appearance);

QColor qColor(const ZelCore::Color& color);
inline QColor resolve(const ZelCore::ThemedColor& color, const QWidget* widget) {
  return qColor(color.resolved(appearanceOf(widget)));
}
inline QColor resolve(const ZelCore::ThemedColor& color, ZelCore::Appearance appearance) {
  return qColor(color.resolved(appearance));
}
inline QColor white(double opacity = 1) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }

}  // namespace Vorna::Theme
