#pragma once

// The planner's one-day grid: a week view controller showing one day column, Sunday-first, in the
// current time zone and locale, attached to the planner page's day coordinator, which opens it on
// today and saves its edits. The application becoming active again brings in a changed system
// time zone.
//
//   auto day = std::make_unique<MacPlannerDayView>(true, page.dayCoordinator());
//   day->coordinator()->controller()->scrollToNextDay(true);

#include <QWidget>

#include <memory>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna {

class DayCoordinator;
class WeekViewRepresentable;

class MacPlannerDayView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int visibleDays = 1;

  MacPlannerDayView(bool showsHeader, std::shared_ptr<DayCoordinator> coordinator, QWidget* parent = nullptr);
  ~MacPlannerDayView() override;

  const std::shared_ptr<DayCoordinator>& coordinator() const { return coordinator_; }
  WeekViewRepresentable& representable() const { return *representable_; }

 private:
  void pushState();

  std::shared_ptr<DayCoordinator> coordinator_;
  Platform::Calendar calendar_ = Platform::Calendar::gregorian();
  Platform::TimeZone timeZone_ = Platform::TimeZone::current();
  Platform::Locale locale_ = Platform::Locale::current();
  WeekViewRepresentable* representable_ = nullptr;  // a child
};

}  // namespace Vorna
