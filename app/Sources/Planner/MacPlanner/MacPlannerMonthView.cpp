/*
 * Builds the month grid from the coordinator's calendar, zone and locale, connects the two, then
 * starts the first fetch. Afterwards the grid's clock tick and Qt's locale change event both lead
 * to one method that hands over the system's current zone and locale. Resizes go straight to the
 * grid, which fills the page.
 */
#include "app/Sources/Planner/MacPlanner/MacPlannerMonthView.hpp"

#include <QEvent>
#include <QResizeEvent>

#include "app/Sources/Planner/MacPlanner/MonthCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewController.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

MacPlannerMonthView::MacPlannerMonthView(std::shared_ptr<MonthCoordinator> coordinator, QWidget* parent)
    : QWidget(parent), coordinator_(std::move(coordinator)) {
  // The coordinator must not be null, as it is read from here on.
  controller_ = new MonthViewController(coordinator_->calendar(), coordinator_->timeZone(), coordinator_->locale(),
                                        this);  // owned by this view
  coordinator_->setController(controller_);
  controller_->delegate = coordinator_;
  controller_->clockTicked = [this] { followSystem(); };
  setFocusProxy(controller_);
  // Runs last, so that the fetch finds the grid and its delegate in place.
  coordinator_->fetchMonth(Platform::DependencyValues::current().get<Platform::DateKey>()(), true);
}

MacPlannerMonthView::~MacPlannerMonthView() = default;

void MacPlannerMonthView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  controller_->setGeometry(rect());
}

void MacPlannerMonthView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LocaleChange) followSystem();
}

void MacPlannerMonthView::followSystem() {
  controller_->setTimeZone(Platform::TimeZone::current());
  controller_->setLocale(Platform::Locale::current());
}

}  // namespace Vorna
