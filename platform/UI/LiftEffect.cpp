/*
 * Draws the source widget through a pixmap, scaled about its bottom centre, over a blurred, tinted
 * copy of its own silhouette. setLook stores the parameters and announces the new extent,
 * boundingRectFor reserves the room that draw paints into, and a look at rest bypasses the pixmap.
 */
#include "platform/UI/LiftEffect.hpp"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

#include "platform/UI/Shapes.hpp"

namespace Platform::UI {

LiftEffect::LiftEffect(QObject* parent) : QGraphicsEffect(parent) {}

bool LiftEffect::atRest() const { return look_.scale == 1 && (look_.shadow.alpha() == 0 || look_.radius <= 0); }

void LiftEffect::setLook(const Look& look) {
  if (look == look_) return;
  look_ = look;
  updateBoundingRect();
  update();
}

QRectF LiftEffect::boundingRectFor(const QRectF& rect) const {
  // For a 200 by 100 rect at scale 1.015, radius 12 and offset (0, 3), grow is 3 and reach is 24 +
  // 3 + 3 + 1 = 31 on each side. A scale below 1 adds nothing.
  const double grow = std::max(rect.width(), rect.height()) * std::max(0.0, look_.scale - 1);
  const double reach = 2 * look_.radius + std::max(std::abs(look_.offset.x()), std::abs(look_.offset.y())) + grow + 1;
  return rect.adjusted(-reach, -reach, reach, reach);
}

void LiftEffect::draw(QPainter* painter) {
  if (atRest()) {
    drawSource(painter);
    return;
  }
  QPoint offset;
  const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
  if (source.isNull()) return;
  const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
  const QPointF anchor(bounds.center().x(), bounds.bottom());
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->translate(anchor);
  painter->scale(look_.scale, look_.scale);
  painter->translate(-anchor);
  if (look_.shadow.alpha() > 0 && look_.radius > 0) {
    // The shadow takes the shape of what the widget paints, as far as it is opaque.
    QImage shade = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
      QPainter p(&shade);
      // SourceIn keeps the pixmap's alpha and replaces its colour with the shadow's.
      p.setCompositionMode(QPainter::CompositionMode_SourceIn);
      p.fillRect(shade.rect(), look_.shadow);
    }
    const double dpr = source.devicePixelRatio();
    // The image is in device pixels, so the logical radius is scaled to match: 12 becomes 24 at a
    // ratio of 2.
    shade = Effects::blurred(std::move(shade), look_.radius * dpr);
    shade.setDevicePixelRatio(dpr);
    painter->drawImage(QPointF(offset) + look_.offset, shade);
  }
  painter->drawPixmap(offset, source);
  painter->restore();
}

}  // namespace Platform::UI
