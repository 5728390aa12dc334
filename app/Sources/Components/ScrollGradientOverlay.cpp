/*
 * Paints two gradient strips, each running from the opaque surface colour at the outer edge to the
 * same colour at zero alpha further in. The props choose the axis, the strip thickness and the
 * colour, and a change to them asks for a repaint. The colour is resolved during each paint.
 */
#include "app/Sources/Components/ScrollGradientOverlay.hpp"

#include <QLinearGradient>
#include <QPainter>

#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna {

ScrollGradientOverlay::ScrollGradientOverlay(Props props, QWidget* parent) : ControlWidget(parent), props_(props) {}

void ScrollGradientOverlay::setProps(Props props, const Platform::UI::Transaction&) {
  if (props == props_) return;
  props_ = props;
  update();
}

ZelCore::ThemedColor ScrollGradientOverlay::fadeColor() const {
  // isInsidePicker counts only for the vertical axis; horizontal strips use the background colour
  // either way.
  if (props_.axis == Platform::UI::Axis::vertical && props_.isInsidePicker) {
    return ZelCore::DesignColor::overlayBackground();
  }
  return ZelCore::DesignColor::background();
}

void ScrollGradientOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor solid = color(fadeColor());
  QColor clear = solid;
  clear.setAlphaF(0);
  const bool vertical = props_.axis == Platform::UI::Axis::vertical;
  const double t = vertical ? props_.height : props_.width;
  if (t <= 0) return;
  auto strip = [&](QRectF r, QPointF from, QPointF to) {
    QLinearGradient g(from, to);
    g.setColorAt(0, solid);
    g.setColorAt(1, clear);
    painter.fillRect(r, g);
  };
  if (vertical) {
    strip(QRectF(0, 0, width(), t), {0, 0}, {0, t});
    // The gradient runs backwards from the far edge: with a height of 100 and t = 12 the strip
    // covers 88 to 100, solid at 100 and clear at 88.
    strip(QRectF(0, height() - t, width(), t), {0, static_cast<double>(height())}, {0, height() - t});
  } else {
    strip(QRectF(0, 0, t, height()), {0, 0}, {t, 0});
    strip(QRectF(width() - t, 0, t, height()), {static_cast<double>(width()), 0}, {width() - t, 0});
  }
}

}  // namespace Vorna
