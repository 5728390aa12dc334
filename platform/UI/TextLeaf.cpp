#include "platform/UI/TextLeaf.hpp"

#include <QFontMetricsF>

#include <cmath>

namespace Platform::UI {

namespace {
constexpr int wrapFlags = Qt::TextWordWrap;
}

TextLeaf::TextLeaf(QString text, TextStyle style)
    : text_(std::move(text)), style_(std::move(style)), color_(std::make_unique<Animated<QColor>>(nullptr, style_.color)) {}

void TextLeaf::ensureColour() {
  // The colour's repaints go to the host, known only once the leaf is attached.
  if (host() != nullptr && color_->owner() != host()) {
    color_ = std::make_unique<Animated<QColor>>(host(), color_->target());
  }
}

void TextLeaf::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  remeasure();
}

void TextLeaf::setColor(const QColor& color, const Transaction& tx) {
  ensureColour();
  style_.color = color;
  color_->set(color, tx);
  changed(false);
}

void TextLeaf::setFont(const QFont& font) {
  if (font == style_.font) return;
  style_.font = font;
  remeasure();
}

void TextLeaf::setWrapWidth(std::optional<double> width) {
  if (width == style_.wrapWidth) return;
  style_.wrapWidth = width;
  remeasure();
}

void TextLeaf::remeasure() {
  ideal_.reset();
  changed(true);
}

QSizeF TextLeaf::ideal() const {
  if (!ideal_) ideal_ = measure();
  return *ideal_;
}

QSizeF TextLeaf::measure() const {
  const QFontMetricsF m(style_.font);
  if (style_.lineLimit != 1 && style_.wrapWidth) {
    const double w = *style_.wrapWidth;
    QRectF r = m.boundingRect(QRectF(0, 0, w, 1e6), wrapFlags | Qt::AlignLeft | Qt::AlignTop, text_);
    double h = r.height();
    if (style_.lineLimit > 0) h = std::min(h, m.lineSpacing() * style_.lineLimit);
    return {w, std::max(h, m.height())};
  }
  return {m.horizontalAdvance(text_), m.height()};
}

QSizeF TextLeaf::minimum() const {
  const QSizeF i = ideal();
  return style_.fixedSize ? i : QSizeF(0, i.height());
}

void TextLeaf::paint(QPainter& painter, const QRectF& frame) const {
  painter.save();
  painter.setFont(style_.font);
  painter.setPen(color_->value());
  const QFontMetricsF m(style_.font);
  if (style_.lineLimit == 1 || !style_.wrapWidth) {
    const QString shown = m.elidedText(text_, Qt::ElideRight, frame.width() + 0.5);
    painter.drawText(frame, static_cast<int>(style_.alignment) | Qt::TextSingleLine, shown);
  } else {
    QRectF clip = frame;
    if (style_.lineLimit > 0) clip.setHeight(std::min(frame.height(), m.lineSpacing() * style_.lineLimit));
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.drawText(frame, static_cast<int>(style_.alignment) | wrapFlags, text_);
  }
  painter.restore();
}

}  // namespace Platform::UI
