/*
 * Holds a symbol's name and style with an animated colour, and paints the symbol as a centred
 * square in the colour's current value.
 */
#include "platform/UI/SymbolLeaf.hpp"

#include <algorithm>

#include "platform/UI/Geometry.hpp"

namespace Platform::UI {

SymbolLeaf::SymbolLeaf(std::string name, Symbols::Style style, std::optional<QSizeF> frame)
    : name_(std::move(name)), style_(style), frame_(frame), color_(std::make_unique<Animated<QColor>>(nullptr, style.color)) {}

void SymbolLeaf::setName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  changed(false);
}

void SymbolLeaf::setColor(const QColor& color, const Transaction& tx) {
  // The constructor has no host to give the colour, so the first change after attaching rebuilds
  // it there, resting at its old target.
  if (host() != nullptr && color_->owner() != host()) {
    color_ = std::make_unique<Animated<QColor>>(host(), color_->target());
  }
  color_->set(color, tx);
  changed(false);
}

QSizeF SymbolLeaf::ideal() const { return frame_.value_or(QSizeF(style_.size, style_.size)); }

void SymbolLeaf::paint(QPainter& painter, const QRectF& frame) const {
  Symbols::Style s = style_;
  s.color = color_->value();
  // A size of 13 in a 20 by 10 frame gives a side of 10.
  const double side = std::min({s.size, frame.width(), frame.height()});
  Symbols::draw(painter, name_, centred(frame, QSizeF(side, side)), s);
}

}  // namespace Platform::UI
