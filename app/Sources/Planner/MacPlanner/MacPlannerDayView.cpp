#include "app/Sources/Planner/MacPlanner/MacPlannerDayView.hpp"

#include <QGuiApplication>

#include "app/Sources/Planner/MacPlanner/DayCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewRepresentable.hpp"

namespace Vorna {

MacPlannerDayView::MacPlannerDayView(bool showsHeader, std::shared_ptr<DayCoordinator> coordinator, QWidget* parent)
    : QWidget(parent), coordinator_(std::move(coordinator)) {
  // The grid's weeks begin on Sunday from its first layout on.
  calendar_.setFirstWeekday(1);
  representable_ = WeekViewRepresentable::fill(*this, {calendar_, timeZone_, locale_, visibleDays}, showsHeader, coordinator_);
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) return;
    // A zone changed while the program was in the background shows when it comes back.
    timeZone_ = Platform::TimeZone::current();
    calendar_.setTimeZone(timeZone_);
    pushState();
  });
}

MacPlannerDayView::~MacPlannerDayView() = default;

void MacPlannerDayView::pushState() {
  representable_->setProps({calendar_, timeZone_, locale_, visibleDays});
}

}  // namespace Vorna
