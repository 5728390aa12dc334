/*
 * Paints the bar between two panes and turns mouse events into callbacks; it resizes nothing
 * itself. A press is remembered in pressAt_, moves past the threshold turn it into a drag, and the
 * release either ends that drag or counts as a click. The hover and drag flags feed the painting
 * through handleOpacity and handleScale, so a change of either asks for a repaint.
 */
#include "app/Sources/Today/ResizeBar.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;

namespace {
constexpr double lineWidth = 1.6;
constexpr double handleHeight = 128;
constexpr double idleOpacity = 0.5;
constexpr double activeScale = 1.15;
}  // namespace

ResizeBar::ResizeBar(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  setAccessibleName(QStringLiteral("Resize task pane"));
  setAccessibleDescription(QStringLiteral("separator"));
  setFixedWidth(static_cast<int>(width));
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
}

ResizeBar::~ResizeBar() = default;

void ResizeBar::setProps(Props props) {
  props_ = std::move(props);
  update();
}

// A collapsed bar has no line, so its handle is drawn at full strength even when idle.
double ResizeBar::handleOpacity() const {
  if (hovering_ || dragging_ || props_.isCollapsed) return 1.0;
  return idleOpacity;
}

double ResizeBar::handleScale() const { return hovering_ || dragging_ ? activeScale : 1.0; }

void ResizeBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = rect();
  if (!props_.isCollapsed) {
    painter.fillRect(QRectF(bounds.center().x() - lineWidth / 2, 0, lineWidth, bounds.height()), color(DC::border()));
  }
  const double scale = handleScale();
  // The height is capped to the bar before scaling: in a tall bar 128 grows to 147.2 while hovered
  // or dragged.
  const QSizeF size(width * scale, std::min(handleHeight, bounds.height()) * scale);
  const QRectF handle(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
  // Capping the radius at half the shorter side keeps the corners from overlapping; an idle handle
  // 8 wide gets at most 4.
  const double radius = std::min(ZelCore::Radius::panel, std::min(size.width(), size.height()) / 2);
  QPainterPath path;
  path.addRoundedRect(handle, radius, radius);
  painter.setOpacity(handleOpacity());
  painter.fillPath(path, color(dragging_ ? DC::customAccent() : DC::border()));
}

void ResizeBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressAt_ = event->globalPosition();
  event->accept();
}

void ResizeBar::mouseMoveEvent(QMouseEvent* event) {
  // Mouse tracking delivers moves with no button down too; without a remembered press they are
  // ignored.
  if (!pressAt_) return;
  // Measured from the press in global coordinates, so the value stays right if the bar itself
  // shifts as the panes resize.
  const QPointF moved = event->globalPosition() - *pressAt_;
  // The threshold applies until the drag starts. A move of (6, 8) has length 10, so it starts one
  // and reports 6; moving back to 3 is still reported.
  if (!dragging_ && std::hypot(moved.x(), moved.y()) < minimumDragDistance) return;
  dragging_ = true;
  update();
  if (props_.onResize) props_.onResize(moved.x());
}

void ResizeBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressAt_) return;
  pressAt_.reset();
  if (dragging_) {
    // Cleared before the callback, so isDragging is already false when the owner hears of the end.
    dragging_ = false;
    update();
    if (props_.onResizeEnded) props_.onResizeEnded();
    return;
  }
  if (props_.isCollapsed && props_.onRestoreFromHidden) props_.onRestoreFromHidden();
}

void ResizeBar::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  setHovering(true);
}

void ResizeBar::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovering(false);
}

void ResizeBar::setHovering(bool on) {
  // Without this check a repeated enter would push the resize cursor again.
  if (hovering_ == on) return;
  hovering_ = on;
  if (on) {
    cursor_ = Platform::UI::CursorStack::push(Qt::SizeHorCursor);
  } else {
    cursor_.release();
  }
  update();
}

}  // namespace Vorna
