#include "app/Sources/Planner/MacPlanner/PlannerWeekView.hpp"

#include <QGuiApplication>
#include <QHideEvent>
#include <QShowEvent>

#include "app/Sources/Planner/MacPlanner/WeekCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewRepresentable.hpp"

namespace Vorna {

PlannerWeekView::PlannerWeekView(std::shared_ptr<WeekCoordinator> coordinator, QWidget* parent)
    : QWidget(parent), coordinator_(std::move(coordinator)) {
  // The grid's weeks begin on Sunday from its first layout on.
  calendar_.setFirstWeekday(1);
  representable_ = WeekViewRepresentable::fill(*this, {calendar_, timeZone_, locale_, visibleDays}, true, coordinator_);
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { applicationStateChanged(state); });
}

PlannerWeekView::~PlannerWeekView() {
  // Deleted while shown: no hide event comes, and the refresh must still stop.
  if (shown_) coordinator_->setPlannerVisible(false);
}

void PlannerWeekView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;  // a window brought back from the task bar did not reopen the grid
  shown_ = true;
  coordinator_->setPlannerVisible(true);
}

void PlannerWeekView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;
  shown_ = false;
  coordinator_->setPlannerVisible(false);
}

void PlannerWeekView::applicationStateChanged(Qt::ApplicationState state) {
  const bool active = state == Qt::ApplicationActive;
  if (active) {
    // A zone changed while the program was in the background shows when it comes back.
    timeZone_ = Platform::TimeZone::current();
    calendar_.setTimeZone(timeZone_);
    pushState();
  }
  coordinator_->setAppActive(active);
}

void PlannerWeekView::pushState() {
  representable_->setProps({calendar_, timeZone_, locale_, visibleDays});
}

}  // namespace Vorna
