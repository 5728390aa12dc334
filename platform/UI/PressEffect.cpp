/*
 * Turns a widget's mouse, key and hover events into two flags, pressed_ and hovered_, from which
 * restyle() derives opacity, scale and cursor. The event filter changes the flags and then calls
 * restyle(), which retargets the animated values and asks for a repaint. The look appears only if
 * the widget's own painting reads opacity() and calls applyScale().
 */
#include "platform/UI/PressEffect.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace Platform::UI {

PressEffect::PressEffect(QWidget& widget, PressStyle style)
    : QObject(&widget), widget_(&widget), style_(style), opacity_(&widget, 1.0), scale_(&widget, 1.0) {
  widget.installEventFilter(this);
  widget.setAttribute(Qt::WA_Hover);
  restyle();
}

void PressEffect::applyScale(QPainter& painter, QPointF centre) const {
  const double s = scale_.value();
  if (s == 1) return;
  painter.translate(centre);
  painter.scale(s, s);
  // Together the three calls keep `centre` fixed: at scale 0.75 about (50, 50), the point (10, 50)
  // lands on (20, 50).
  painter.translate(-centre);
}

void PressEffect::restyle() {
  if (!widget_) return;
  const bool enabled = widget_->isEnabled();
  const Transaction tx{style_.animation};
  opacity_.set(!enabled ? style_.disabledOpacity : pressed_ ? style_.pressedOpacity : 1.0, tx);
  scale_.set(enabled && pressed_ ? style_.pressedScale : 1.0, tx);
  const bool wantsCursor = style_.cursor && enabled && hovered_;
  // One token is held at a time, so repeated restyles while hovered push no second cursor.
  if (wantsCursor && !cursor_.active()) {
    cursor_ = CursorStack::push(*style_.cursor);
  } else if (!wantsCursor) {
    cursor_.release();
  }
  widget_->update();
}

bool PressEffect::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so without this case the second of two
    // quick clicks would be lost.
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && widget_->isEnabled()) {
        pressed_ = true;
        restyle();
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (pressed_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        pressed_ = false;
        const bool inside = widget_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        restyle();
        if (inside && widget_->isEnabled() && clicked) {
          auto action = clicked;  // the action may destroy the widget
          action();
        }
        return true;
      }
      break;
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && widget_->isEnabled() && clicked) {
        auto action = clicked;
        action();
        return true;
      }
      break;
    case QEvent::Enter:
    case QEvent::HoverEnter:
      hovered_ = true;
      restyle();
      break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
    // With pressed_ cleared, a release that comes later runs no click.
    case QEvent::Hide:
      hovered_ = false;
      pressed_ = false;
      restyle();
      break;
    case QEvent::EnabledChange:
      if (!widget_->isEnabled()) pressed_ = false;
      restyle();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace Platform::UI
