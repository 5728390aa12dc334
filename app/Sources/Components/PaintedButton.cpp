/*
 * Turns a click reported by the press effect, and Return where `keys_` asks for it, into one
 * `activated()` call, and hands subclasses a painter that already carries the press's opacity and
 * scale.
 */
#include "app/Sources/Components/PaintedButton.hpp"

#include <QKeyEvent>

namespace Vorna {

PaintedButton::PaintedButton(Platform::UI::PressStyle style, QWidget* parent, Keys keys)
    : ControlWidget(parent), press_(new Platform::UI::PressEffect(*this, style)), keys_(keys) {
  press_->clicked = [this] { activated(); };
}

void PaintedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(press_->opacity());
  // Scaling about the centre keeps the button in place while its size changes.
  press_->applyScale(painter, QRectF(rect()).center());
  paintContent(painter);
}

void PaintedButton::keyPressEvent(QKeyEvent* event) {
  const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (keys_ == Keys::spaceAndReturn && isReturn && isEnabled()) {
    activated();
    event->accept();
    return;
  }
  ControlWidget::keyPressEvent(event);
}

}  // namespace Vorna
