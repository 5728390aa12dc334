#pragma once

// The planner's seven-day grid: a week view controller, Sunday-first, in the current time zone and
// locale, attached to the planner page's week coordinator each time it is made. Coming on screen
// and going tell the coordinator (its periodic refresh runs only while the grid is shown and the
// application active); the application becoming active again also brings in a changed system
// time zone.
//
//   auto week = std::make_unique<PlannerWeekView>(page.weekCoordinator());
//   week->coordinator()->controller()->scrollToToday(true);

#include <QWidget>

#include <memory>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

class QHideEvent;
class QShowEvent;

namespace Vorna {

class WeekCoordinator;
class WeekViewRepresentable;

class PlannerWeekView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int visibleDays = 7;

  explicit PlannerWeekView(std::shared_ptr<WeekCoordinator> coordinator, QWidget* parent = nullptr);
  ~PlannerWeekView() override;

  const std::shared_ptr<WeekCoordinator>& coordinator() const { return coordinator_; }
  WeekViewRepresentable& representable() const { return *representable_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void applicationStateChanged(Qt::ApplicationState state);
  void pushState();

  std::shared_ptr<WeekCoordinator> coordinator_;
  Platform::Calendar calendar_ = Platform::Calendar::gregorian();
  Platform::TimeZone timeZone_ = Platform::TimeZone::current();
  Platform::Locale locale_ = Platform::Locale::current();
  WeekViewRepresentable* representable_ = nullptr;  // a child
  bool shown_ = false;
};

}  // namespace Vorna
