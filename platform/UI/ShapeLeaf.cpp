/*
 * Hands painting to a replaceable callback, with antialiasing on.
 */
#include "platform/UI/ShapeLeaf.hpp"

namespace Platform::UI {

ShapeLeaf::ShapeLeaf(Painter painter, std::optional<QSizeF> ideal) : painter_(std::move(painter)), ideal_(ideal) {}

void ShapeLeaf::setPainter(Painter painter) {
  painter_ = std::move(painter);
  changed(false);
}

void ShapeLeaf::paint(QPainter& painter, const QRectF& frame) const {
  if (!painter_) return;
  // Saved and restored so that the callback's pen, brush or transform does not leak into later
  // painting.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter_(painter, frame);
  painter.restore();
}

}  // namespace Platform::UI
