#pragma once

// A painted shape: a painter for its frame. Without an ideal size it is flexible, taking what
// its stack offers (as a shape does); with one it keeps that size.

#include <QSizeF>

#include <optional>

#include "platform/UI/Leaf.hpp"

namespace Platform::UI {

class ShapeLeaf final : public Leaf {
 public:
  explicit ShapeLeaf(Painter painter, std::optional<QSizeF> ideal = std::nullopt);

  // Replaces the painter (and repaints).
  void setPainter(Painter painter);
  // Repaints (the painter reads state that changed).
  void repaint() { changed(false); }

  void paint(QPainter& painter, const QRectF& frame) const override;

 protected:
  QSizeF ideal() const override { return ideal_.value_or(QSizeF(0, 0)); }
  Qt::Orientations flexible() const override {
    return ideal_ ? Qt::Orientations() : Qt::Orientations(Qt::Horizontal | Qt::Vertical);
  }

 private:
  Painter painter_;
  std::optional<QSizeF> ideal_;
};

}  // namespace Platform::UI
