#pragma once

// One task on a day column's hour grid: a tinted block with a check box and the title, resize
// strips along its top and bottom edges, the outline of where a move lands while the block is
// dragged, and a highlight under the pointer and while the task is the selected one. It fills the
// space its creator offers (the day column) and places the block itself; what it draws follows
// PlannerTaskLook. Drags start after 10 points; a drag on a strip resizes, elsewhere it moves.
// Without `allowsPlannerItemSelection`, taps and the check box do nothing, while moves, resizes
// and the highlight still work.

#include <QPointF>

#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/PlannerTask/PlannerTaskFeature.hpp"
#include "app/Sources/Planner/PlannerTask/PlannerTaskLook.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/CursorStack.hpp"
#include "platform/UI/ViewHost.hpp"

class QGraphicsOpacityEffect;

namespace Vorna {

class TaskCheckboxButtonView;

class PlannerTaskView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<PlannerTaskFeature> store;
    double dayFrameWidth = 0;  // the day column's width
    bool allowsPlannerItemSelection = true;
  };

  explicit PlannerTaskView(Props props, QWidget* parent = nullptr);
  ~PlannerTaskView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // What the view shows now.
  bool isHovering() const { return hovering_; }
  QRectF blockRect() const;
  std::optional<QRectF> previewRect() const;
  QColor fillColor() const;
  QColor textColor() const;
  TaskCheckboxButtonView* checkbox() const { return checkbox_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Press {
    PlannerTaskLook::Region region;
    QPointF global;
    bool dragging = false;
  };
  const PlannerTaskFeature::State& state() const { return store_.state(); }
  void render();
  void hoverAt(QPointF local);
  void dragChanged(const Press& press, QPointF translation) const;
  void dragEnded(const Press& press) const;
  void paintTitle(QPainter& painter, const QRectF& block) const;

  Props props_;
  bool hovering_ = false;
  std::optional<Press> press_;
  Platform::UI::CursorToken resizeCursor_;
  TaskCheckboxButtonView* checkbox_ = nullptr;
  QGraphicsOpacityEffect* checkboxOpacity_ = nullptr;
  Platform::UI::StoreRef<PlannerTaskFeature> store_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
