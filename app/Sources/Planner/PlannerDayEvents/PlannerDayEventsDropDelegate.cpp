/*
 * Forwards the four stages of a drag over a day column to the grid's store. The drag's own data is
 * never read: the accepted types decide which drags arrive, while the task to drop comes from the
 * shared list of dragged tasks.
 */
#include "app/Sources/Planner/PlannerDayEvents/PlannerDayEventsDropDelegate.hpp"

#include <utility>

#include "platform/Feature/Animation.hpp"

namespace Vorna {

namespace {
using F = PlannerDayEventsFeature;

constexpr Platform::Animation smoothSpring = Platform::Animation::spring(0.5, 1.0, 0);

Point pointOf(QPointF location) { return Point{location.x(), location.y()}; }
}  // namespace

PlannerDayEventsDropDelegate::PlannerDayEventsDropDelegate(Platform::Store<PlannerDayEventsFeature> store)
    : store_(std::move(store)) {}

void PlannerDayEventsDropDelegate::dropEntered(QPointF location) const {
  store_.send(F::DragEntered{pointOf(location)});
}

void PlannerDayEventsDropDelegate::dropUpdated(QPointF location) const {
  store_.send(F::DragUpdated{pointOf(location)});
}

void PlannerDayEventsDropDelegate::dropExited() const { store_.send(F::DragExited{}); }

bool PlannerDayEventsDropDelegate::performDrop(QPointF location) const {
  // Takes a copy of the list, so the result below doesn't depend on what the sends do to the
  // shared one.
  const auto dragged = store_.state().draggedTasks.value();
  if (!dragged.empty()) store_.send(F::PerformDrop{dragged.front(), pointOf(location)}, smoothSpring);
  // Has to follow PerformDrop, which names the drop time in the shared target; this clears it
  // again, and also ends the hover when nothing was dropped.
  store_.send(F::DragExited{});
  return !dragged.empty();
}

Platform::UI::DropTarget& PlannerDayEventsDropDelegate::attach(QWidget& view) const {
  namespace UI = Platform::UI;
  // Owned by the view, as every drop target is.
  auto* target = new UI::DropTarget(view, {UI::Pasteboard::taskId, UI::Pasteboard::task, UI::Pasteboard::plainText});
  // Each callback holds its own copy of the delegate, so the one `attach` was called on need not
  // outlive the call.
  target->entered = [delegate = *this](QPointF local, const QMimeData&) {
    delegate.dropEntered(local);
    return UI::DropProposal{};
  };
  target->updated = [delegate = *this](QPointF local, const QMimeData&) {
    delegate.dropUpdated(local);
    return UI::DropProposal{};
  };
  target->exited = [delegate = *this] { delegate.dropExited(); };
  target->perform = [delegate = *this](QPointF local, const QMimeData&) { return delegate.performDrop(local); };
  return *target;
}

}  // namespace Vorna
