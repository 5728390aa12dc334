/*
 * Wraps a content widget in one focusable, painted button. The constructor makes the content deaf
 * to mouse and focus, so input lands on the row itself, and activated() then runs the action held
 * in the current props. setProps() may replace the props at any time, while the content stays the
 * one given at construction. sizeHint() and resizeEvent() use the same paddings and have to change
 * together, or the content no longer gets the size it asked for.
 */
#include "app/Sources/Planner/EventEditor/PressableRowView.hpp"

#include <QKeyEvent>

#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;

namespace {

// Focus policy is not inherited, so each descendant has to be set. Only descendants that exist now
// are reached; a widget added to the content later keeps its own focus policy.
void passThrough(QWidget& widget) {
  widget.setAttribute(Qt::WA_TransparentForMouseEvents);
  widget.setFocusPolicy(Qt::NoFocus);
  for (auto* child : widget.findChildren<QWidget*>()) {
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    child->setFocusPolicy(Qt::NoFocus);
  }
}
}  // namespace

PressableRowView::PressableRowView(std::unique_ptr<QWidget> content, Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent), props_(std::move(props)), content_(content.release()) {
  // The constructor released the pointer, so this parent link is what deletes the content. The
  // content must not be null.
  content_->setParent(this);
  passThrough(*content_);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setProps(props_);
}

void PressableRowView::setProps(Props props) {
  props_ = std::move(props);
  setAccessibleName(props_.accessibleName);
  setEnabled(props_.enabled);
  update();
}

QSize PressableRowView::sizeHint() const {
  const QSize inner = content_->sizeHint();
  return {static_cast<int>(inner.width() + 2 * ZelCore::SpacingManager::medium), static_cast<int>(inner.height() + 2 * ZelCore::SpacingManager::defaultSpacing)};
}

bool PressableRowView::isAtRest() const {
  // Scale and opacity are compared exactly with 1, so a press effect that has not fully settled
  // still counts as running.
  return !hasFocus() && !press().pressed() && !press().hovered() && press().scale() == 1 && press().opacity() == 1;
}

void PressableRowView::resizeEvent(QResizeEvent* event) {
  PaintedButton::resizeEvent(event);
  content_->setGeometry(rect().adjusted(static_cast<int>(ZelCore::SpacingManager::medium), static_cast<int>(ZelCore::SpacingManager::defaultSpacing),
                                        -static_cast<int>(ZelCore::SpacingManager::medium), -static_cast<int>(ZelCore::SpacingManager::defaultSpacing)));
}

void PressableRowView::activated() {
  // Return and Enter come here straight from keyPressEvent(), so the flag is tested here too.
  if (!props_.enabled) return;
  // Runs a copy, because the action may call setProps() and replace the stored function while it
  // is still executing. An empty action is skipped.
  if (auto action = props_.action) action();
}

void PressableRowView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    activated();
    event->accept();
    return;
  }
  PaintedButton::keyPressEvent(event);
}

void PressableRowView::focusInEvent(QFocusEvent* event) {
  PaintedButton::focusInEvent(event);
  // The focus ring is drawn in paintContent(), so gaining or losing focus needs a repaint.
  update();
}

void PressableRowView::focusOutEvent(QFocusEvent* event) {
  PaintedButton::focusOutEvent(event);
  update();
}

void PressableRowView::paintContent(QPainter& painter) {
  RoundedBackground{.borderColor = DC::border(), .cornerRadius = ZelCore::Radius::card}.paint(painter, rect(),
                                                                                     Theme::appearanceOf(this));
  // Pulled in by 1 on each side to stay within the widget: a 100 by 40 row gets a ring from (1, 1)
  // to (99, 39).
  if (hasFocus()) FocusBorder::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1));
}

}  // namespace Vorna
