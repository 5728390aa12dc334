/*
 * Draws a box's body as a copied image rather than as fresh antialiased shapes. A box's position
 * on the device is split into a whole pixel and a fraction; the fraction is painted into a
 * transparent image, and the image is then copied at the whole pixel. The fresh layer and the kept
 * one go through the same helpers, so they agree in place and pixels. Kept images live in
 * entries_, which a draw searches before it paints a new one.
 */
#include "app/Sources/Planner/MacPlanner/WeekCanvasOverflowBodies.hpp"

#include <QPainter>

#include <cmath>

#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"

namespace Vorna {

namespace {
// Where a box's layer lies on the device: its whole pixels and the fraction of a pixel the box's
// corner lies at within them. The layer reaches a margin past the box, where the outline's
// antialiased edge falls.
struct Placement {
  QPointF whole;
  QPointF offset;
  double margin = 0;
};
Placement placementOf(const QRectF& frame, QPointF origin, double dpr) {
  const QPointF device = (frame.topLeft() - origin) * dpr;
  // Floor rather than truncation keeps the fraction in 0 to 1 for boxes left of or above the
  // origin too: a corner at device -0.25 gives whole -1 and offset 0.75. At a ratio of 2, a left
  // edge of 10.25 with the origin at 3 lies at 14.5: whole 14, offset 0.5.
  const QPointF whole(std::floor(device.x()), std::floor(device.y()));
  return {.whole = whole, .offset = device - whole, .margin = std::ceil(2 * WeekCanvasOverflowBodies::borderWidth * dpr)};
}
QPointF drawnAt(const Placement& placed, QPointF origin, double dpr) {
  return origin + (placed.whole - QPointF(placed.margin, placed.margin)) / dpr;
}
QImage painted(const Placement& placed, const QSizeF& size, double dpr, ZelCore::Appearance appearance) {
  // A width of 40 at ratio 2 with offset 0.5 and margin 4 needs ceil(0.5 + 80 + 8) = 89 pixels.
  const QSize pixels(static_cast<int>(std::ceil(placed.offset.x() + size.width() * dpr + 2 * placed.margin)),
                     static_cast<int>(std::ceil(placed.offset.y() + size.height() * dpr + 2 * placed.margin)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // The image carries the device pixel ratio, so its painter works in logical units and the device
  // offsets are divided by it.
  WeekCanvasOverflowBodies::paint(
      p, QRectF(QPointF(placed.offset.x() + placed.margin, placed.offset.y() + placed.margin) / dpr, size), appearance);
  return image;
}
}  // namespace

void WeekCanvasOverflowBodies::paint(QPainter& p, const QRectF& frame, ZelCore::Appearance appearance) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Theme::resolve(ZelCore::DesignColor::border(), appearance), borderWidth));
  p.setBrush(Theme::resolve(ZelCore::DesignColor::secondaryBackground(), appearance));
  p.drawRoundedRect(frame, ZelCore::Radius::control, ZelCore::Radius::control);
}

WeekCanvasOverflowBodies::Layer WeekCanvasOverflowBodies::layer(const QRectF& frame, QPointF origin, double dpr,
                                                                ZelCore::Appearance appearance) {
  const Placement placed = placementOf(frame, origin, dpr);
  return {.at = drawnAt(placed, origin, dpr), .image = painted(placed, frame.size(), dpr, appearance)};
}

void WeekCanvasOverflowBodies::draw(QPainter& p, const QRectF& frame, QPointF origin, double dpr,
                                    ZelCore::Appearance appearance) {
  const Placement placed = placementOf(frame, origin, dpr);
  const QSizeF size = frame.size();
  Entry* found = nullptr;
  for (Entry& e : entries_) {
    // The whole pixel is left out of the match, so boxes of one size at different places share an
    // image when their fractions agree.
    if (e.size == size && e.offset == placed.offset && e.devicePixelRatio == dpr && e.appearance == appearance) {
      found = &e;
      break;
    }
  }
  if (found == nullptr) {
    if (entries_.size() >= capacity) entries_.clear();
    ++renders_;
    entries_.push_back({.size = size,
                        .offset = placed.offset,
                        .devicePixelRatio = dpr,
                        .appearance = appearance,
                        .image = painted(placed, size, dpr, appearance)});
    // Taken only after the push, which may move the vector's storage.
    found = &entries_.back();
  }
  p.drawImage(drawnAt(placed, origin, dpr), found->image);
}

}  // namespace Vorna
