#include "app/Sources/Planner/MacPlanner/MacPlannerDayView.hpp"

#include <QGuiApplication>
#include <QVBoxLayout>

#include "app/Sources/Planner/MacPlanner/DayCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewRepresentable.hpp"

namespace Vorna {

MacPlannerDayView::MacPlannerDayView(bool showsHeader, std::shared_ptr<DayCoordinator> coordinator, QWidget* parent)
    : QWidget(parent), coordinator_(std::move(coordinator)) {
  // The grid's weeks begin on Sunday from its first layout on.
  calendar_.setFirstWeekday(1);
  const std::weak_ptr<DayCoordinator> weak = coordinator_;
  auto representable = std::make_unique<WeekViewRepresentable>(
      WeekViewRepresentable::Props{calendar_, timeZone_, locale_, visibleDays}, showsHeader,
      [weak](const std::shared_ptr<WeekViewController>& controller) {
        if (const auto c = weak.lock()) c->attach(controller);
      });
  representable_ = representable.get();
  auto layout = std::make_unique<QVBoxLayout>();
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(representable.release());  // the layout's widget owns it
  setLayout(layout.release());
  setFocusProxy(representable_);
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
