#pragma once

// Turns a drag of tasks over a day column into the grid's actions: where the pointer is while the
// drag runs, and a drop of the first dragged task at the pointer's time. A drag that leaves without
// dropping clears what it named on this day. A drop while no task of this program is dragged is
// refused.

#include <QPointF>
#include <QWidget>

#include "app/Sources/Planner/PlannerDayEvents/PlannerDayEventsFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/DragDrop.hpp"

namespace Vorna {

class PlannerDayEventsDropDelegate {
 public:
  explicit PlannerDayEventsDropDelegate(Platform::Store<PlannerDayEventsFeature> store);

  void dropEntered(QPointF location) const;
  // Proposes nothing of its own: the drop target's default applies.
  void dropUpdated(QPointF location) const;
  void dropExited() const;
  // True when a dragged task was dropped.
  bool performDrop(QPointF location) const;

  // Makes `view` a destination of dragged tasks that reports to this delegate; the target is the
  // view's child.
  Platform::UI::DropTarget& attach(QWidget& view) const;

 private:
  Platform::Store<PlannerDayEventsFeature> store_;
};

}  // namespace Vorna
