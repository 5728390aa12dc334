/*
 * Turns the grid's month requests into calendar fetches and publishes the visible month as two
 * shared dates. fetchMonth records the month and either calls issueFetch at once or starts a wait
 * that calls it later; a newer request replaces the wait. The generation number ties each wait to
 * its request, so a superseded one does nothing. visibleMonthDidChange is separate from this path
 * and starts no fetch.
 */
#include "app/Sources/Planner/MacPlanner/MonthCoordinator.hpp"

#include <chrono>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewController.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Delay.hpp"

namespace Vorna {

namespace {
using Component = Platform::Calendar::Component;
}

MonthCoordinator::FetchEvents MonthCoordinator::liveFetch() { return &CalendarManager::fetchEvents; }

std::shared_ptr<MonthCoordinator> MonthCoordinator::make(Platform::Calendar calendar, Platform::TimeZone timeZone,
                                                         Platform::Locale locale, FetchEvents fetch) {
  // The coordinator has to be owned by a shared_ptr: with any other owner weak_from_this would be
  // empty and a delayed fetch would silently do nothing.
  return std::make_shared<MonthCoordinator>(MadeByMake{}, std::move(calendar), std::move(timeZone), std::move(locale),
                                            std::move(fetch));
}

MonthCoordinator::MonthCoordinator(MadeByMake, Platform::Calendar calendar, Platform::TimeZone timeZone,
                                   Platform::Locale locale, FetchEvents fetch)
    : calendar_(std::move(calendar)),
      timeZone_(std::move(timeZone)),
      locale_(std::move(locale)),
      fetch_(std::move(fetch)),
      clock_(Platform::DependencyValues::current().get<Platform::ContinuousClockKey>()) {
  calendar_.setFirstWeekday(1);
}

MonthCoordinator::~MonthCoordinator() { fetchTask_.cancel(); }

MonthViewController* MonthCoordinator::controller() const { return controller_.data(); }

void MonthCoordinator::setController(MonthViewController* controller) { controller_ = controller; }

void MonthCoordinator::fetchMonth(Platform::Date date, bool immediate) {
  const auto month = calendar_.dateInterval(Component::month, date);
  const Platform::Date monthStart = month ? month->start : date;
  // The month last handed to the fetch is not fetched again. It is remembered when the fetch is
  // issued, whatever its outcome.
  if (lastFetchedMonthStart_ && calendar_.isDateEqualTo(*lastFetchedMonthStart_, monthStart, Component::month)) return;
  pendingMonthStart_ = monthStart;
  // Raising the number before cancelling makes an earlier wait stale even if its callback still
  // runs. With March asked for at 0 ms and April at 40 ms, March's wait is dropped and April's
  // fetch goes out at about 100 ms.
  const std::int64_t generation = ++fetchGeneration_;
  fetchTask_.cancel();
  if (immediate) {
    issueFetch(generation);
    return;
  }
  const auto wait = std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(fetchWaitSeconds));
  fetchTask_ = Platform::UI::after(
      wait, timers_,
      [weak = weak_from_this(), generation] {
        // The weak reference keeps a waiting fetch from prolonging the coordinator's life.
        if (const auto self = weak.lock()) self->issueFetch(generation);
      },
      clock_);
}

void MonthCoordinator::issueFetch(std::int64_t generation) {
  if (generation != fetchGeneration_ || !pendingMonthStart_) return;
  lastFetchedMonthStart_ = pendingMonthStart_;
  if (fetch_) fetch_(CalendarFetchRange::month(*pendingMonthStart_), GoogleCalendarRequestPriority::normal);
}

void MonthCoordinator::visibleMonthDidChange(MonthViewController& controller, const Platform::DateInterval& month) {
  // The month is worked out on a copy of the grid's calendar with the grid's zone and locale, not
  // with the coordinator's own.
  Platform::Calendar work = controller.calendar();
  work.setTimeZone(controller.timeZone());
  work.setLocale(controller.locale());
  const auto interval = work.dateInterval(Component::month, month.start);
  const Platform::Date monthStart = interval ? interval->start : month.start;
  const Platform::Date next = work.dateByAdding(Component::month, 1, monthStart).value_or(month.end());
  // The published end is the start of the month's last day, not the next month's first instant:
  // for March, 1 April less one day gives 31 March.
  const Platform::Date last = work.dateByAdding(Component::day, -1, next).value_or(next);
  Platform::Shared(SharedKeys::displayStartDate).set(work.startOfDay(monthStart));
  Platform::Shared(SharedKeys::displayEndDate).set(work.startOfDay(last));
}

void MonthCoordinator::logDebug(const std::string& message) { logger_.debug("{}", Platform::pub(message)); }

}  // namespace Vorna
