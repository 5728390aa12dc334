/*
 * Keeps one long-lived week controller in step with a plain set of props. The constructor builds
 * the controller and embeds its root widget. It then ends in push(), as does each setProps() with
 * a differing value, so the controller is updated and reported the same way on first show and on
 * later changes. fill() wires that report to a coordinator and places the widget in a host.
 */
#include "app/Sources/Planner/MacPlanner/WeekViewRepresentable.hpp"

#include <QVBoxLayout>

#include "app/Sources/Planner/MacPlanner/WeekCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"
#include "core/Sources/DesignSystem/FloatingClearance.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

WeekViewRepresentable::WeekViewRepresentable(Props props, bool showsHeader, ControllerChange onControllerChange,
                                             QWidget* parent)
    : QWidget(parent), props_(std::move(props)), onControllerChange_(std::move(onControllerChange)) {
  // Today is read once, here: push() passes no new base date, so day indexes keep counting from
  // this one.
  const Platform::Date today = Platform::DependencyValues::current().get<Platform::DateKey>()();
  controller_ = WeekViewController::make({.calendar = props_.calendar,
                                          .timeZone = props_.timeZone,
                                          .locale = props_.locale,
                                          .baseDate = WeekViewController::defaultBaseDate(props_.calendar, today),
                                          .showsHeader = showsHeader,
                                          // The tray's New Task button floats over the grid's bottom.
                                          .bottomInset = ZelCore::FloatingClearance::bottom});
  // Set before view() below, whose first call builds the grid and makes the first scroll and sync;
  // a one-day grid would otherwise start with the default of 7.
  controller_->visibleDaysCount = props_.visibleDaysCount;
  auto layout = std::make_unique<QVBoxLayout>();
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(controller_->view());
  setLayout(layout.release());  // the widget owns its layout
  setFocusProxy(controller_->view());
  // The controller already holds these values, so what this adds is the width pass and the first
  // report.
  push();
}

WeekViewRepresentable::~WeekViewRepresentable() {
  // The controller deletes its root widget, which leaves this widget's children before they go.
  controller_.reset();
}

void WeekViewRepresentable::setProps(Props props) {
  if (props == props_) return;
  props_ = std::move(props);
  push();
}

void WeekViewRepresentable::push() {
  controller_->setCalendar(props_.calendar);
  controller_->setTimeZone(props_.timeZone);
  controller_->setLocale(props_.locale);
  controller_->visibleDaysCount = props_.visibleDaysCount;
  // Comes after the day count, which the column width depends on.
  controller_->recomputeDayWidthIfNeeded();
  // Runs on every push with the same controller, so the receiver must accept repeats. An empty
  // callback is allowed.
  if (onControllerChange_) onControllerChange_(controller_);
}

WeekViewRepresentable* WeekViewRepresentable::fill(QWidget& host, Props props, bool showsHeader,
                                                   const std::shared_ptr<WeekCoordinator>& coordinator) {
  // The widget stores the callback, so a shared pointer captured there would keep the coordinator
  // alive as long as the grid.
  const std::weak_ptr<WeekCoordinator> weak = coordinator;
  auto representable = std::make_unique<WeekViewRepresentable>(
      std::move(props), showsHeader, [weak](const std::shared_ptr<WeekViewController>& controller) {
        if (const auto c = weak.lock()) c->attach(controller);
      });
  // Taken before the move below empties the unique pointer.
  WeekViewRepresentable* const made = representable.get();
  using namespace Platform::UI::Build;
  Platform::UI::Box::make(&host, control(std::move(representable))
                                     .maxSize(Platform::UI::infinity, Platform::UI::infinity)
                                     .align(Platform::UI::Alignment::fill)
                                     .alignVertically(Platform::UI::Alignment::fill));
  host.setFocusProxy(made);
  return made;
}

}  // namespace Vorna
