/*
 * Rounds a leaf's fractional measurements to whole-pixel layout hints and keeps the frame it is
 * painted in, which animates from one laid-out rectangle to the next once a host is attached.
 */
#include "platform/UI/Leaf.hpp"

#include <cmath>

namespace Platform::UI {

namespace {
QSize ceiled(QSizeF s) { return {static_cast<int>(std::ceil(s.width() - 1e-6)), static_cast<int>(std::ceil(s.height() - 1e-6))}; }
}  // namespace

Leaf::Leaf() = default;
Leaf::~Leaf() = default;

QSize Leaf::sizeHint() const { return ceiled(ideal()); }
QSize Leaf::minimumSize() const { return ceiled(minimum()); }

QSize Leaf::maximumSize() const {
  const QSize hint = sizeHint();
  const auto f = flexible();
  return {f & Qt::Horizontal ? QWIDGETSIZE_MAX : hint.width(), f & Qt::Vertical ? QWIDGETSIZE_MAX : hint.height()};
}

void Leaf::setGeometry(const QRect& rect) {
  geometry_ = rect;
  if (!frame_) {
    if (host_ == nullptr) return;
    // The first placement starts at its target, so a new leaf does not glide in from an empty
    // rectangle.
    frame_ = std::make_unique<Animated<QRectF>>(host_.data(), QRectF(rect));
    host_->update();
    return;
  }
  // A later pass to the same frame (without the transaction) lets a glide run on.
  if (QRectF(rect) == frame_->target()) return;
  frame_->set(QRectF(rect), Transaction::current());
}

QRectF Leaf::frame() const { return frame_ ? frame_->value() : QRectF(geometry_); }

void Leaf::attach(QWidget& host, QLayout& layout) {
  host_ = &host;
  layout_ = &layout;
}

void Leaf::changed(bool resized) {
  if (resized && layout_ != nullptr) layout_->invalidate();
  if (host_ != nullptr) host_->update();
}

}  // namespace Platform::UI
