/*
 * Measures and paints a text in one of two ways: as a single elided line drawn from a cached
 * static text, or wrapped within a width by the painter. The ideal size and the shaped line are
 * both cached, and a change of text, font or wrap width goes through remeasure(), which drops
 * both. A colour change keeps them and only asks for a repaint, as the pen is set at each paint.
 */
#include "platform/UI/TextLeaf.hpp"

#include <QFontMetricsF>
#include <QStyle>
#include <QTextOption>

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
  // The style keeps the colour being moved to, while color_ holds the one shown on the way there.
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
  // Both caches go before the change is announced, so a layout pass that it sets off measures the
  // new text.
  ideal_.reset();
  line_.reset();
  changed(true);
}

QSizeF TextLeaf::ideal() const {
  if (!ideal_) ideal_ = measure();
  return *ideal_;
}

QSizeF TextLeaf::measure() const {
  const QFontMetricsF m(style_.font);
  // Wrapping needs both a limit other than 1 and a width; paint() makes the same choice, and the
  // two must agree.
  if (style_.lineLimit != 1 && style_.wrapWidth) {
    const double w = *style_.wrapWidth;
    QRectF r = m.boundingRect(QRectF(0, 0, w, 1e6), wrapFlags | Qt::AlignLeft | Qt::AlignTop, text_);
    double h = r.height();
    // With a limit of 2 and a line spacing of 16, a text 48 high is cut to 32.
    if (style_.lineLimit > 0) h = std::min(h, m.lineSpacing() * style_.lineLimit);
    // The width is the whole wrap width even for a short text, and an empty text still takes the
    // height of one line.
    return {w, std::max(h, m.height())};
  }
  return {m.horizontalAdvance(text_), m.height()};
}

QSizeF TextLeaf::minimum() const {
  const QSizeF i = ideal();
  // Only the width may give way, down to 0; the height stays, since eliding saves no height.
  return style_.fixedSize ? i : QSizeF(0, i.height());
}

void TextLeaf::paint(QPainter& painter, const QRectF& frame) const {
  painter.save();
  painter.setFont(style_.font);
  painter.setPen(color_->value());
  const QFontMetricsF m(style_.font);
  if (style_.lineLimit == 1 || !style_.wrapWidth) {
    // The half point of slack keeps rounding from eliding a text that fits: 100 wide in a frame of
    // 99.7, it has 100.2 of room.
    const double room = frame.width() + 0.5;
    const Qt::LayoutDirection direction = painter.layoutDirection();
    if (!line_ || line_->room != room || line_->direction != direction) {
      // One line: elided to the room, line breaks and tabs shown as spaces.
      QString shown = m.elidedText(text_, Qt::ElideRight, room);
      for (const char c : {'\n', '\r', '\t'}) shown.replace(QLatin1Char(c), QLatin1Char(' '));
      QStaticText line(shown);
      line.setTextFormat(Qt::PlainText);
      QTextOption option;
      option.setWrapMode(QTextOption::NoWrap);
      option.setTextDirection(direction);
      line.setTextOption(option);
      line.prepare(QTransform(), style_.font);
      line_ = ShownLine{room, direction, std::move(line)};
    }
    const QSizeF size = line_->text.size();
    // Leading and trailing become left or right here, so the tests below need not know the
    // direction.
    const Qt::Alignment a = QStyle::visualAlignment(direction, style_.alignment);
    QPointF at = frame.topLeft();
    if (a & Qt::AlignRight) {
      at.setX(frame.right() - size.width());
    } else if (a & Qt::AlignHCenter) {
      at.setX(frame.left() + (frame.width() - size.width()) / 2);
    }
    if (a & Qt::AlignBottom) {
      at.setY(frame.bottom() - size.height());
    } else if (a & Qt::AlignVCenter) {
      at.setY(frame.top() + (frame.height() - size.height()) / 2);
    }
    // Clipping is set up only when the line overflows its frame.
    if (size.width() > frame.width() || size.height() > frame.height()) painter.setClipRect(frame, Qt::IntersectClip);
    painter.drawStaticText(at, line_->text);
  } else {
    QRectF clip = frame;
    // The clip ends at the last allowed line, so a taller frame does not reveal further lines.
    if (style_.lineLimit > 0) clip.setHeight(std::min(frame.height(), m.lineSpacing() * style_.lineLimit));
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.drawText(frame, static_cast<int>(style_.alignment) | wrapFlags, text_);
  }
  painter.restore();
}

}  // namespace Platform::UI
