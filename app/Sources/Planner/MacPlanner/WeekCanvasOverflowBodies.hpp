#pragma once

// The bodies of the week canvas's "+N" boxes (the rounded fill and its outline), kept as images.
// An antialiased rounded fill and outline cost far more than copying their pixels, and a paint
// shows a few dozen such boxes of a few sizes. A body is painted into transparency at the fraction
// of a device pixel its box lies at, and drawn at the whole pixel: the same coverage as painting it
// there, blended once as a layer (an edge pixel may differ by one or two in a channel from blending
// the fill and the outline in turn). A scroll by whole pixels, a repaint or a new column draws the
// kept images.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstddef>
#include <vector>

#include "core/Sources/DesignSystem/Appearance.hpp"

class QPainter;

namespace Vorna {

class WeekCanvasOverflowBodies {
 public:
  static constexpr double borderWidth = 1;

  // Paints the body of the box at `frame` (in the painter's coordinates).
  static void paint(QPainter& painter, const QRectF& frame, ZelCore::Appearance appearance);
  // The body of the box at `frame` (document coordinates), painted afresh as a layer: where `draw`
  // puts it on a painter that maps the document by the translation `-origin` onto a device of
  // `devicePixelRatio`, and the layer itself.
  struct Layer {
    QPointF at;
    QImage image;
  };
  static Layer layer(const QRectF& frame, QPointF origin, double devicePixelRatio, ZelCore::Appearance appearance);

  // Draws the layer of the box at `frame` as `layer` paints it, from the image kept for its size,
  // fraction of a pixel and look.
  void draw(QPainter& painter, const QRectF& frame, QPointF origin, double devicePixelRatio,
            ZelCore::Appearance appearance);
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  // How many bodies were painted so far (tests).
  int renders() const { return renders_; }

 private:
  struct Entry {
    QSizeF size;
    QPointF offset;  // the fraction of a device pixel the box's corner lies at
    double devicePixelRatio = 1;
    ZelCore::Appearance appearance = ZelCore::Appearance::light;
    QImage image;
  };
  static constexpr std::size_t capacity = 128;  // then it starts afresh: a week shows a few dozen

  std::vector<Entry> entries_;  // few: searched in turn
  int renders_ = 0;
};

}  // namespace Vorna
