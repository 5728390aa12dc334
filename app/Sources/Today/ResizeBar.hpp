#pragma once

// The bar between the task pane and the planner: a thin line with a handle. Dragging it (past 10
// points) reports the horizontal distance from where the drag began at every move and the drag's
// end; a click while a pane is hidden asks for it back. Over it the pointer is the left-right
// resize cursor.

#include <QWidget>

#include <functional>
#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/CursorStack.hpp"

namespace Vorna {

class ResizeBar final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    bool isCollapsed = false;
    std::function<void(double)> onResize;
    std::function<void()> onResizeEnded;
    std::function<void()> onRestoreFromHidden;
  };
  static constexpr double width = 8;
  static constexpr double minimumDragDistance = 10;

  explicit ResizeBar(Props props, QWidget* parent = nullptr);
  ~ResizeBar() override;
  void setProps(Props props);

  bool isHovering() const { return hovering_; }
  bool isDragging() const { return dragging_; }
  // The handle as drawn now.
  double handleOpacity() const;
  double handleScale() const;
  bool lineVisible() const { return !props_.isCollapsed; }
  bool isCollapsed() const { return props_.isCollapsed; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovering(bool on);

  Props props_;
  bool hovering_ = false;
  bool dragging_ = false;
  std::optional<QPointF> pressAt_;  // in global coordinates
  Platform::UI::CursorToken cursor_;
};

}  // namespace Vorna
