#pragma once

// The program's one scroll bar: a thin grey thumb over the trailing edge of a scroll view, shown
// while it scrolls and under the pointer, in the design system's grey for the view's appearance.
// Every scroll view that shows a bar uses it: ScrollViews through
// `.indicator = ZelScrollBar::look()`, other scroll areas (text editors, previews) through attach.

#include <QAbstractScrollArea>

#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/OverlayScrollBar.hpp"
#include "platform/UI/OverlayScrollBarLook.hpp"

namespace Vorna::ZelScrollBar {

// The thumb at rest is the design system's grey, half covering; under the pointer, more of it.
inline constexpr double restingOpacity = 0.5;
inline constexpr double hoverOpacity = 0.8;

inline Platform::UI::OverlayScrollBarLook look() {
  Platform::UI::OverlayScrollBarLook look;
  look.color = [](const QWidget& widget) {
    return Theme::resolve(ZelCore::DesignColor::gray().opacity(restingOpacity), &widget);
  };
  look.hoverColor = [](const QWidget& widget) {
    return Theme::resolve(ZelCore::DesignColor::gray().opacity(hoverOpacity), &widget);
  };
  return look;
}

// Lays the bar over the area's edges along the given orientations, in place of the styled bars.
inline void attach(QAbstractScrollArea& area, Qt::Orientations orientations = Qt::Vertical) {
  for (const auto orientation : {Qt::Vertical, Qt::Horizontal}) {
    if (orientations.testFlag(orientation)) Platform::UI::OverlayScrollBar::attach(area, orientation, look());
  }
}

}  // namespace Vorna::ZelScrollBar
