#pragma once

// Stands between the planner and its month grid: the grid's delegate, which turns the grid's
// requests for a month's events into one calendar fetch per burst (the last month asked for, 60 ms
// after the last request on the injected clock; at once when immediate) and publishes the month on
// screen as the shared display range. It and the grid refer to each other weakly.
//
//   auto coordinator = MonthCoordinator::make(Platform::Calendar::current(), zone, locale);
//   auto* host = new MacPlannerMonthView(coordinator, parent);   // links the two
//   coordinator->controller()->showNextMonth();

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestPriority.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewControllerDelegate.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Log/LoggerFwd.hpp"

namespace Vorna {

class MonthViewController;

class MonthCoordinator final : public MonthViewControllerDelegate, public std::enable_shared_from_this<MonthCoordinator> {
 public:
  static constexpr double fetchWaitSeconds = 0.06;

  // The calendar manager's fetch; tests put a fake in its place.
  using FetchEvents = std::function<void(CalendarFetchRange, GoogleCalendarRequestPriority)>;
  static FetchEvents liveFetch();

  static std::shared_ptr<MonthCoordinator> make(Platform::Calendar calendar, Platform::TimeZone timeZone,
                                                Platform::Locale locale, FetchEvents fetch = liveFetch());
  struct MadeByMake {
    explicit MadeByMake() = default;
  };
  MonthCoordinator(MadeByMake, Platform::Calendar calendar, Platform::TimeZone timeZone, Platform::Locale locale,
                   FetchEvents fetch);
  ~MonthCoordinator() override;

  const Platform::Calendar& calendar() const { return calendar_; }
  const Platform::TimeZone& timeZone() const { return timeZone_; }
  const Platform::Locale& locale() const { return locale_; }

  // The grid, while it lives; none before the host made it or after it went.
  MonthViewController* controller() const;
  void setController(MonthViewController* controller);

  void fetchMonth(Platform::Date date, bool immediate) override;
  void visibleMonthDidChange(MonthViewController& controller, const Platform::DateInterval& month) override;
  void logDebug(const std::string& message) override;

  std::optional<Platform::Date> lastFetchedMonthStart() const { return lastFetchedMonthStart_; }
  std::optional<Platform::Date> pendingMonthStart() const { return pendingMonthStart_; }

 private:
  void issueFetch(std::int64_t generation);

  Platform::Calendar calendar_;
  Platform::TimeZone timeZone_;
  Platform::Locale locale_;
  FetchEvents fetch_;
  Platform::ClockRef clock_;
  Platform::Logger logger_{"MonthCoordinator"};
  QPointer<MonthViewController> controller_;
  std::optional<Platform::Date> lastFetchedMonthStart_;
  std::optional<Platform::Date> pendingMonthStart_;
  std::int64_t fetchGeneration_ = 0;
  Platform::AnyTaskHandle fetchTask_;
  QObject timers_;  // the context of the fetch wait: it goes with the coordinator
};

}  // namespace Vorna
