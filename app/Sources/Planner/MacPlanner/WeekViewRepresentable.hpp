#pragma once

// Holds one week view controller for a host: it makes the controller when it is made, shows the
// controller's root widget filling itself, and on each change of its props hands the controller
// the calendar, time zone, locale and day count, recomputes the day width and reports the
// controller to its owner. The controller lives as long as this widget.
//
//   WeekViewRepresentable grid({.calendar = cal, .timeZone = zone, .locale = loc, .visibleDaysCount = 7},
//                              /*showsHeader*/ true, [coordinator](const auto& c) { coordinator->attach(c); });
//   grid.setProps(newProps);   // an equal value does nothing

#include <QWidget>

#include <functional>
#include <memory>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna {

class WeekCoordinator;
class WeekViewController;

class WeekViewRepresentable final : public QWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Calendar calendar;
    Platform::TimeZone timeZone;
    Platform::Locale locale;
    int visibleDaysCount = 7;
    bool operator==(const Props&) const = default;
  };
  using ControllerChange = std::function<void(const std::shared_ptr<WeekViewController>&)>;

  // Makes the controller and reports it once through `onControllerChange`.
  WeekViewRepresentable(Props props, bool showsHeader, ControllerChange onControllerChange, QWidget* parent = nullptr);
  ~WeekViewRepresentable() override;

  // A representable filling `host`, which hands its keyboard focus on to it, whose controller is
  // attached to `coordinator` for as long as the coordinator lives. The host's layout owns it.
  static WeekViewRepresentable* fill(QWidget& host, Props props, bool showsHeader,
                                     const std::shared_ptr<WeekCoordinator>& coordinator);

  void setProps(Props props);
  const Props& props() const { return props_; }
  const std::shared_ptr<WeekViewController>& controller() const { return controller_; }

 private:
  void push();

  Props props_;
  ControllerChange onControllerChange_;
  std::shared_ptr<WeekViewController> controller_;
};

}  // namespace Vorna
