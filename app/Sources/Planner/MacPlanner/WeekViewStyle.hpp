#pragma once

// The week grid's colours, resolved for the appearance being drawn, so that a change of the
// desktop's colour scheme repaints in the right ones.

#include <QColor>

#include "core/Sources/DesignSystem/Appearance.hpp"
#include "core/Sources/Utils/Color.hpp"

class QPainter;

namespace Vorna {

struct WeekViewStyle {
  static QColor dayBackground(ZelCore::Appearance a);      // weekday columns of the canvas
  static QColor weekendBackground(ZelCore::Appearance a);  // Saturday and Sunday columns
  static QColor dayDivider(ZelCore::Appearance a);         // lines between day columns (canvas, strip)
  static QColor hourLine(ZelCore::Appearance a);           // the canvas's hour lines
  static QColor halfHourLine(ZelCore::Appearance a);       // drawn invisible: clear
  static QColor allDayDivider(ZelCore::Appearance a);      // the strip's top and bottom lines
  static QColor sidebarDivider(ZelCore::Appearance a);     // the hour sidebar's edge
  static QColor allDayBackground(ZelCore::Appearance a);   // the strip's day cells

  // The shade an item's title takes on its tinted fill: the colour itself in the dark appearance,
  // at half intensity in the light one, each component cut to whole bytes as its hex text would be;
  // in the dark appearance a colour too dark to read on the grid is lifted toward white.
  static QColor textShade(const ZelCore::Color& color, ZelCore::Appearance a);

  // The width of the grid's lines.
  static constexpr double lineWidth = 1;
  // A horizontal grid line from `left` to `right` at `y`, as a pen of the line's width draws it where
  // the painter's clip ends the line: where points are whole device pixels, filled as a thin
  // rectangle, the same pixels at a fraction of a stroke's cost.
  static void drawHorizontalLine(QPainter& painter, double left, double right, double y, const QColor& color);
};

}  // namespace Vorna
