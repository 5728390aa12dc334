/*
 * Works out how content looks between a transition's end state and full presence. apply() turns an
 * end state and a presence into opacity, offset and scale on the painter, and paint() draws a
 * pixmap under them.
 */
#include "platform/UI/Transition.hpp"

#include <algorithm>

namespace Platform::UI {

Transition Transition::combined(const Transition& o) const {
  // Opacities and scales multiply, so 0.5 with 0.5 gives 0.25; for the edge and the anchor the
  // first transition wins if it sets one.
  auto merge = [](const End& a, const End& b) {
    return End{a.opacity * b.opacity, a.moveFrom ? a.moveFrom : b.moveFrom, a.scale * b.scale,
               a.scale != 1 ? a.anchor : b.anchor};
  };
  return {merge(insertion, o.insertion), merge(removal, o.removal), own ? own : o.own};
}

void Transition::apply(QPainter& painter, const QRectF& frame, const End& end, double presence) {
  const double p = std::clamp(presence, 0.0, 1.0);
  const double away = 1 - p;
  painter.setOpacity(painter.opacity() * (end.opacity + (1 - end.opacity) * p));
  QPointF offset;
  if (end.moveFrom) {
    switch (*end.moveFrom) {
      // For a frame from y = 20 to 50, the top edge moves it up by 50, so that its bottom reaches
      // 0.
      case Edge::top: offset = {0, -frame.bottom() * away}; break;
      case Edge::bottom: offset = {0, frame.height() * away}; break;
      case Edge::leading: offset = {-frame.right() * away, 0}; break;
      case Edge::trailing: offset = {frame.width() * away, 0}; break;
    }
  }
  const double s = end.scale + (1 - end.scale) * p;
  const QPointF anchor(frame.x() + frame.width() * end.anchor.x(), frame.y() + frame.height() * end.anchor.y());
  // The painter applies these to points in reverse order, so the scaling happens around the
  // anchor.
  painter.translate(offset + anchor);
  painter.scale(s, s);
  painter.translate(-anchor);
}

void Transition::paint(QPainter& painter, const QPixmap& image, const QRectF& frame, const End& end, double presence) {
  painter.save();
  apply(painter, frame, end, presence);
  painter.drawPixmap(frame, image, QRectF(image.rect()));
  painter.restore();
}

}  // namespace Platform::UI
