#include "app/Sources/Components/PaintedButton.hpp"

namespace Vorna {

PaintedButton::PaintedButton(Platform::UI::PressStyle style, QWidget* parent)
    : ControlWidget(parent), press_(new Platform::UI::PressEffect(*this, style)) {
  press_->clicked = [this] { activated(); };
}

void PaintedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(press_->opacity());
  press_->applyScale(painter, QRectF(rect()).center());
  paintContent(painter);
}

}  // namespace Vorna
