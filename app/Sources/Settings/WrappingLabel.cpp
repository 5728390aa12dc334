/*
 * Keeps a word-wrapped label as tall as its lines need, by remembering the width of the last
 * resize and reporting the matching height in both size hints.
 */
#include "app/Sources/Settings/WrappingLabel.hpp"

#include <QEvent>
#include <QResizeEvent>

namespace Vorna {

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setWordWrap(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

int WrappingLabel::wrapWidth() const { return laidOutWidth_ > 0 ? laidOutWidth_ : pageTextWidth; }

QSize WrappingLabel::sizeHint() const {
  const int width = wrapWidth();
  return {width, text().isEmpty() ? 0 : heightForWidth(width)};
}

// No minimum width, so a layout may narrow the label, but the height of its lines is the minimum.
QSize WrappingLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void WrappingLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (event->size().width() != laidOutWidth_) {
    // Lines wrap anew at the given width: the height they need follows on the next layout pass.
    laidOutWidth_ = event->size().width();
    // Asks for a new layout only when the height is off, so a fitting one does not trigger another
    // pass.
    if (heightForWidth(laidOutWidth_) != event->size().height()) updateGeometry();
  }
}

void WrappingLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) updateGeometry();
}

}  // namespace Vorna
