/*
 * Turns gestures on the week or day grid into calendar edits and keeps events loaded for the dates
 * on show. A gesture reaches the coordinator through callbacks set in attach; the event is looked
 * up by id in the shared events, its new dates are worked out, and apply sends the update in the
 * background. Changes of the visible range publish the display dates and the month title, and in
 * the week layout also schedule a month fetch. Those display dates are in turn what the week's
 * periodic loop refreshes while the planner is visible and the app active. The coordinator must be
 * owned by a shared_ptr before attach, because callbacks and loop reach it through weak_from_this.
 */
#include "app/Sources/Planner/MacPlanner/WeekCoordinator.hpp"

#include <algorithm>
#include <chrono>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestQueue.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Planner/MacPlanner/WeekFetchPolicy.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"
#include "platform/Base/CivilDate.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Delay.hpp"

namespace Vorna {

namespace {

// A template for the locale to arrange, with the month in its stand-alone form, which in some
// languages differs from the form used inside a full date.
constexpr std::string_view monthYearTemplate = "LLLL yyyy";
// These titles only open the log line in apply; the text shown to the user is chosen there by the
// edit's timed flag.
constexpr std::string_view errorMovingAllDay = "Error moving all-day event";
constexpr std::string_view errorResizingLeft = "Error resizing all-day (left)";
constexpr std::string_view errorResizingRight = "Error resizing all-day (right)";
constexpr std::string_view errorConverting = "Error converting event to all-day";

// The zone can decide the month: 23:30 UTC on 31 January is already February in UTC+1.
QString monthYear(Platform::Date date, const Platform::Locale& locale, const Platform::TimeZone& zone) {
  Platform::DateFormatter formatter;
  formatter.setLocale(locale);
  formatter.setTimeZone(zone);
  formatter.setLocalizedDateFormatFromTemplate(monthYearTemplate);
  return QString::fromStdString(formatter.string(date));
}

// A bound that is absent gives no field, so the update does not mention that date.
std::vector<CalendarEventField> datesFields(std::optional<Platform::Date> start, std::optional<Platform::Date> end) {
  std::vector<CalendarEventField> fields;
  if (start) fields.push_back({CalendarEventField::StartDate{*start}});
  if (end) fields.push_back({CalendarEventField::EndDate{*end}});
  return fields;
}

}  // namespace

// The coordinator reaches the calendar layer for edits and fetches through these functions, so
// another set can be passed to the constructor in their place.
WeekCoordinator::Manager WeekCoordinator::Manager::live() {
  return {.updateEvent = [](ZelCore::Event event, std::vector<CalendarEventField> fields) {
            return CalendarManager::updateEvent(event, std::move(fields));
          },
          .saveDraftEvent = &CalendarManager::saveDraftEvent,
          .createEvent = [](Platform::Date start, Platform::Date end) { return CalendarManager::createEvent(std::nullopt, start, end); },
          .deleteSingleEvent = &CalendarManager::deleteSingleEvent,
          .fetchEvents = &CalendarManager::fetchEvents,
          .pendingGoogleRequests = []() -> Platform::Async<int> {
            auto asking = GoogleCalendarRequestQueue::shared()->status();
            const auto status = co_await std::move(asking);
            co_return status.waitingRequests;
          }};
}

// The title starts from the current date, locale and zone, and holds until the first range change
// replaces it. The callbacks cannot be wired here, as weak_from_this does not work yet during
// construction.
WeekCoordinator::WeekCoordinator(Layout layout, Manager manager)
    : layout_(layout),
      manager_(std::move(manager)),
      logger_(layout == Layout::week ? "WeekCoordinator" : "DayCoordinator") {
  const Platform::Date now = Platform::DependencyValues::current().get<Platform::DateKey>()();
  currentMonthYear_ = monthYear(now, Platform::Locale::current(), Platform::TimeZone::current());
  lastUserInteractionAt_ = now;
}

// The delayed month fetch captures this directly, so it must not outlive the coordinator.
WeekCoordinator::~WeekCoordinator() {
  fetchTask_.cancel();
  if (periodicFetchTask_) periodicFetchTask_->cancel();
}

Platform::Date WeekCoordinator::now() const { return Platform::DependencyValues::current().get<Platform::DateKey>()(); }

void WeekCoordinator::attach(const std::shared_ptr<WeekViewController>& controller) {
  if (!controller) return;
  // Attaching the same controller again keeps its callbacks and its scroll position and only
  // checks whether the periodic loop should run.
  if (controller_.lock() == controller) {
    updatePeriodicFetch();
    return;
  }
  controller_ = controller;
  controller->delegate = weak_from_this();
  const std::weak_ptr<WeekCoordinator> weak = weak_from_this();
  // Wraps a handler so that it holds the coordinator weakly: the controller's callbacks do not
  // keep it alive, and one that comes after its end does nothing.
  const auto with = [weak](auto fn) {
    return [weak, fn](auto&&... args) {
      if (const auto self = weak.lock()) fn(*self, args...);
    };
  };
  controller->onTimedEventMove = with([](WeekCoordinator& c, const std::string& id, Platform::Date s, Platform::Date e) {
    // The last argument only decides whether a missing event is logged. The edit is the same for a
    // move and for both resizes, which each send start and end.
    c.updateTimedEventDates(id, s, e, c.layout_ == Layout::week);
  });
  controller->onTimedEventResizeTop = with([](WeekCoordinator& c, const std::string& id, Platform::Date s, Platform::Date e) {
    c.updateTimedEventDates(id, s, e, true);
  });
  controller->onTimedEventResizeBottom = with([](WeekCoordinator& c, const std::string& id, Platform::Date s, Platform::Date e) {
    c.updateTimedEventDates(id, s, e, false);
  });
  controller->onTimedBackgroundCreate = with([](WeekCoordinator& c, Platform::Date s, Platform::Date e) {
    Platform::spawn(c.manager_.createEvent(s, e), Platform::TaskPriority::userInitiated);
  });
  controller->onTimedEventConvertToAllDay =
      with([](WeekCoordinator& c, const std::string& id, std::int64_t day) { c.convertToAllDay(id, day); });
  controller->onAllDayMove = with([](WeekCoordinator& c, const std::string& id, std::int64_t d) { c.moveAllDayEvent(id, d); });
  controller->onAllDayResizeLeft = with([](WeekCoordinator& c, const std::string& id, std::int64_t d) { c.resizeAllDayLeft(id, d); });
  controller->onAllDayResizeRight =
      with([](WeekCoordinator& c, const std::string& id, std::int64_t d) { c.resizeAllDayRight(id, d); });
  controller->onAllDayNewAtDayIndex = with([](WeekCoordinator& c, std::int64_t day) { c.createAllDayEvent(day); });
  controller->onAllDayEdit = with([](WeekCoordinator& c, const std::string& id) { c.editAllDayEvent(id); });
  controller->onAllDayDelete = with([](WeekCoordinator& c, const std::string& id) { c.deleteAllDayEvent(id); });
  // A new day grid opens on today; the same one keeps the day the user chose.
  if (layout_ == Layout::day) {
    controller->scrollToDate(Platform::DependencyValues::current().get<Platform::DateKey>()(),
                             WeekViewController::ScrollAlignment::leading, false);
  }
  updatePeriodicFetch();
}

// Each call with true counts as an interaction, also when the planner was visible already;
// setAppActive, by contrast, ignores a repeated value.
void WeekCoordinator::setPlannerVisible(bool visible) {
  isPlannerVisible_ = visible;
  if (visible) lastUserInteractionAt_ = now();
  updatePeriodicFetch();
}

void WeekCoordinator::setAppActive(bool active) {
  if (active == isAppActive_) return;
  isAppActive_ = active;
  if (active) lastUserInteractionAt_ = now();
  updatePeriodicFetch();
}

// May be called after any change of state: it starts the loop if it should run and is not there,
// and otherwise stops it. The stored task is what keeps a second loop from starting.
void WeekCoordinator::updatePeriodicFetch() {
  // The day grid fetches nothing of its own: the week's refresh covers the shared events.
  if (layout_ == Layout::week && isPlannerVisible_ && isAppActive_) {
    if (periodicFetchTask_) return;
    periodicFetchTask_ = Platform::spawn(Platform::MainActor::executor(),
                                         periodicFetchLoop(weak_from_this(), Platform::DependencyValues::current().get<Platform::ContinuousClockKey>()));
    return;
  }
  // Resetting the handle as well matters: a cancelled task left here would keep the next call from
  // starting a new loop.
  if (periodicFetchTask_) periodicFetchTask_->cancel();
  periodicFetchTask_.reset();
}

// The loop ends when its task is cancelled or the coordinator is gone. It receives a weak pointer
// so that a waiting start does not keep the coordinator alive.
Platform::Async<void> WeekCoordinator::periodicFetchLoop(std::weak_ptr<WeekCoordinator> weak, Platform::ClockRef clock) {
  for (;;) {
    if (co_await Platform::isTaskCancelled()) co_return;
    // Used when the planner is hidden or the app inactive at this moment; otherwise the step
    // returns its own pause.
    double sleepSeconds = WeekFetchPolicy::inactiveRecheckSeconds;
    {
      // Held for the whole cycle, its sleep included, and let go when the next begins.
      const auto self = weak.lock();
      if (!self) co_return;
      if (self->isPlannerVisible_ && self->isAppActive_) {
        auto step = periodicFetchStep(self);
        sleepSeconds = co_await std::move(step);
      }
      try {
        auto sleeping = clock->sleep(std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(sleepSeconds)));
        co_await std::move(sleeping);
      } catch (const Platform::CancellationError&) {
        // The next cycle's check ends the loop.
      }
    }
  }
}

// Does one cycle and returns how long to sleep after it. The shared pointer is taken by value, so
// the coordinator survives the wait for the queue. Without a function to ask, the queue counts as
// empty.
Platform::Async<double> WeekCoordinator::periodicFetchStep(std::shared_ptr<WeekCoordinator> self) {
  int pending = 0;
  if (self->manager_.pendingGoogleRequests) {
    auto asking = self->manager_.pendingGoogleRequests();
    pending = co_await std::move(asking);  // back on the main actor
  }
  const double sinceInteraction = self->now().timeIntervalSince(self->lastUserInteractionAt_);
  // A negative count has to be raised to 0 before the cast: as an unsigned 64-bit value, -1 would
  // become about 1.8e19 and look like an enormous queue.
  const auto cycle = WeekFetchPolicy::periodicCycle(static_cast<std::size_t>(std::max(pending, 0)), sinceInteraction);
  if (!cycle.fetches) {
    self->logger_.debug("Skipping periodic fetch because queue is saturated");
    co_return cycle.sleepSeconds;
  }
  const auto range = WeekFetchPolicy::periodicFetchRange(Platform::Shared(SharedKeys::displayStartDate).value(),
                                                         Platform::Shared(SharedKeys::displayEndDate).value(),
                                                         Platform::Calendar::current());
  // With no range to refresh the fetch is left out, but the loop still sleeps and tries again.
  if (range) self->manager_.fetchEvents(*range, cycle.priority);
  co_return cycle.sleepSeconds;
}

// Returns a copy, because the pointer from find points into the local snapshot, which ends with
// this call. Callers can move from the result without touching the shared events.
std::optional<ZelCore::Event> WeekCoordinator::findEvent(const std::string& id) const {
  const auto events = Platform::Shared(SharedKeys::allEvents).value();
  if (const auto* event = events.find(id)) return *event;
  return std::nullopt;
}

void WeekCoordinator::apply(Edit edit) {
  // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
  // the coroutine's frame, while captures would live in the lambda object, which is destroyed when
  // apply returns, long before the update finishes.
  auto body = [](std::weak_ptr<WeekCoordinator> weak, Manager manager, Edit e, Platform::Logger logger) -> Platform::Async<void> {
    std::exception_ptr failure;
    try {
      auto update = manager.updateEvent(e.event, e.fields);
      co_await std::move(update);
    } catch (const Platform::CancellationError&) {
      // A cancelled update is no error for the user: it passes on with no warning and no restore.
      throw;
    } catch (const std::exception& error) {
      logger.error("{}: {}", Platform::pub(e.title), Platform::priv(error.what()));
      // Kept for later, since C++ does not allow co_await inside a catch block and the restore
      // below needs one.
      failure = std::current_exception();
    }
    if (!failure) co_return;
    WarningHelper::showError(failure, e.timed ? errorUpdatingEvent : errorUpdatingEventDate);
    // The box goes back to the times the provider still holds.
    auto restore = [weak] {
      const auto self = weak.lock();
      if (!self) return;
      if (const auto controller = self->controller_.lock()) controller->handleSharedDataChange();
    };
    // The controller is touched on the main actor, whichever thread the update resumed on.
    auto restored = Platform::MainActor::run(std::move(restore));
    co_await std::move(restored);
  };
  Platform::spawn(body(weak_from_this(), manager_, std::move(edit), logger_), Platform::TaskPriority::userInitiated);
}

void WeekCoordinator::updateTimedEventDates(const std::string& id, Platform::Date start, Platform::Date end, bool logIfMissing) {
  auto event = findEvent(id);
  if (!event) {
    if (logIfMissing) logger_.error("Event with ID {} not found", Platform::priv(id));
    return;
  }
  // The event still carries its old dates; the new ones travel only in the fields.
  apply({std::move(*event), datesFields(start, end), std::string(errorUpdatingEvent), true});
}

// Moves a bound by whole days, negative ones included. Google all-day events are counted in civil
// dates, so no change of clocks can shift them: 28 February 2024 plus 2 days is 1 March. Other
// events go through the calendar, which may give no result; callers then drop the edit.
std::optional<Platform::Date> WeekCoordinator::shifted(const ZelCore::Event& event, Platform::Date bound, std::int64_t days) const {
  const auto controller = controller_.lock();
  if (event.source.isGoogle() && event.isAllDay) {
    // Without a controller the system's current zone and calendar stand in.
    const Platform::TimeZone zone = controller ? controller->timeZone() : Platform::TimeZone::current();
    const Platform::CivilDate day = EventUtils::allDayDate(bound, zone);
    return EventUtils::allDayAnchor(Platform::civilFromDays(Platform::daysFromCivil(day.year, day.month, day.day) + days));
  }
  const Platform::Calendar calendar = controller ? controller->calendar() : Platform::Calendar::current();
  return calendar.dateByAdding(Platform::Calendar::Component::day, static_cast<int>(days), bound);
}

// Both bounds move by the same number of days, so the length in days is kept. If either cannot be
// worked out nothing is sent, so the event never gets just one new bound.
void WeekCoordinator::moveAllDayEvent(const std::string& id, std::int64_t days) {
  auto event = findEvent(id);
  if (!event) return;
  const auto start = shifted(*event, event->startDate, days);
  const auto end = shifted(*event, event->endDate, days);
  if (!start || !end) return;
  apply({std::move(*event), datesFields(start, end), std::string(errorMovingAllDay), false});
}

void WeekCoordinator::resizeAllDayLeft(const std::string& id, std::int64_t days) {
  auto event = findEvent(id);
  if (!event) return;
  const auto start = shifted(*event, event->startDate, days);
  if (!start) return;
  // Copied before the event is moved: the braces evaluate from left to right, so by the time
  // datesFields is called the event has already been moved from.
  const Platform::Date end = event->endDate;
  apply({std::move(*event), datesFields(start, end), std::string(errorResizingLeft), false});
}

// Sends only the new end, while the left resize sends the unchanged end along with the new start.
void WeekCoordinator::resizeAllDayRight(const std::string& id, std::int64_t days) {
  auto event = findEvent(id);
  if (!event) return;
  const auto end = shifted(*event, event->endDate, days);
  if (!end) return;
  apply({std::move(*event), datesFields(std::nullopt, end), std::string(errorResizingRight), false});
}

// Needs the controller, because a day index has a meaning only relative to its grid and its zone.
void WeekCoordinator::convertToAllDay(const std::string& id, std::int64_t dayIndex) {
  const auto controller = controller_.lock();
  auto event = findEvent(id);
  if (!controller || !event) return;
  Platform::Calendar zoned = controller->calendar();
  zoned.setTimeZone(controller->timeZone());
  const Platform::Date dayStart = zoned.startOfDay(controller->dateForDayIndex(dayIndex));
  const auto next = zoned.dateByAdding(Platform::Calendar::Component::day, 1, dayStart);
  if (!next) return;
  // All-day bounds are whole days: the end is the start of the day holding the later of the
  // event's end and the next day's start.
  const Platform::Date end = zoned.startOfDay(std::max(event->endDate, *next));
  std::vector<CalendarEventField> fields{{CalendarEventField::IsAllDay{true}}};
  // A Google all-day event holds the anchors of its dates, never local midnights: east of UTC+12
  // a local midnight would read as the day before.
  const bool google = event->source.isGoogle();
  const Platform::TimeZone& zone = controller->timeZone();
  // The loop keeps the temporary list alive until it ends, so its fields can be moved out.
  for (auto& field : google ? datesFields(EventUtils::anchorOfLocalDay(dayStart, zone),
                                          EventUtils::anchorOfLocalDay(end, zone))
                            : datesFields(dayStart, end)) {
    fields.push_back(std::move(field));
  }
  // The edit counts as timed although the result is all-day, so a failure shows the general update
  // error rather than the one for dates.
  apply({std::move(*event), std::move(fields), std::string(errorConverting), true});
}

// Builds a one-day draft in the calendar that writableCalendar picks from the default calendar id
// and the shared list. With no such calendar the user gets a notice and no event is built.
void WeekCoordinator::createAllDayEvent(std::int64_t dayIndex) {
  const auto controller = controller_.lock();
  if (!controller) return;
  const auto calendars = Platform::Shared(SharedKeys::allCalendars).value();
  const auto target = CalendarManager::writableCalendar(Platform::Shared(SharedKeys::defaultCalendarID).value(), calendars);
  if (!target) {
    WarningHelper::showWarning(CalendarManager::noCalendarWarning, std::nullopt, WarningType::info);
    return;
  }
  Platform::Calendar zoned = controller->calendar();
  zoned.setTimeZone(controller->timeZone());
  const Platform::Date dayStart = zoned.startOfDay(controller->dateForDayIndex(dayIndex));
  // One calendar day and not 24 hours: where the clocks change, a day has 23 or 25 hours and the
  // end must still be the next day's start.
  const auto dayEnd = zoned.dateByAdding(Platform::Calendar::Component::day, 1, dayStart);
  if (!dayEnd) return;
  const auto uuid = Platform::DependencyValues::current().get<Platform::UUIDKey>();
  ZelCore::Event event;
  // The generator is called once for each id, so the two do not share a value.
  event.id = uuid().uuidString();
  event.eventID = uuid().uuidString();
  event.calendarID = target->id;
  event.color = target->color;
  event.source = target->calendarSource;
  event.isAllDay = true;
  const bool google = target->calendarSource.isGoogle();
  // The end is the day after the one clicked: a draft on the 5th runs from the 5th to the 6th.
  // Google drafts take the anchors of these dates, in line with convertToAllDay.
  event.startDate = google ? EventUtils::anchorOfLocalDay(dayStart, controller->timeZone()) : dayStart;
  event.endDate = google ? EventUtils::anchorOfLocalDay(*dayEnd, controller->timeZone()) : *dayEnd;
  Platform::spawn(manager_.saveDraftEvent(std::move(event)), Platform::TaskPriority::userInitiated);
}

void WeekCoordinator::editAllDayEvent(const std::string& id) {
  // The event alone selected: the tray opens its editor.
  Platform::Shared(SharedKeys::selectedEvents).set({id});
  Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
}

// The manager wants the whole event, so an id that is no longer among the shared events deletes
// nothing.
void WeekCoordinator::deleteAllDayEvent(const std::string& id) {
  auto event = findEvent(id);
  if (!event) return;
  Platform::spawn(manager_.deleteSingleEvent(std::move(*event)), Platform::TaskPriority::userInitiated);
}

void WeekCoordinator::didChangeVisibleRange(WeekViewController& sender, const Platform::DateInterval& interval) {
  // Only the week counts a range change as interaction, as only its loop reads this time.
  if (layout_ == Layout::week) lastUserInteractionAt_ = now();
  Platform::Calendar working = sender.calendar();
  working.setTimeZone(sender.timeZone());
  const Platform::Date first = working.startOfDay(interval.start);
  // The day grid shows one day, so start and end are the same date, and it schedules no month
  // fetch.
  if (layout_ == Layout::day) {
    Platform::Shared(SharedKeys::displayStartDate).set(first);
    Platform::Shared(SharedKeys::displayEndDate).set(first);
    currentMonthYear_ = monthYear(interval.start, working.locale(), sender.timeZone());
    emit currentMonthYearChanged(currentMonthYear_);
    return;
  }
  const bool live = sender.isLiveScrolling();
  // While the user is still scrolling, the shared dates and the store sync wait for a call made
  // after the scroll has settled; the title and the month fetch follow along meanwhile.
  if (!live) {
    const Platform::Date end = interval.start.addingTimeInterval(interval.duration);
    // The interval's end is exclusive, so the last day shown is one day earlier: seven days from
    // the 3rd end on the 10th at 00:00, which gives the 9th. If the calendar gives no result, the
    // first day serves as the last too.
    const auto beforeEnd = working.dateByAdding(Platform::Calendar::Component::day, -1, end);
    Platform::Shared(SharedKeys::displayStartDate).set(first);
    Platform::Shared(SharedKeys::displayEndDate).set(beforeEnd ? working.startOfDay(*beforeEnd) : first);
    sender.scheduleStoreSync();
  }
  const auto week = working.dateInterval(Platform::Calendar::Component::weekOfYear, interval.start);
  // The month is that of the week's first day: a week from 29 January to 4 February is titled
  // January, and January is the month asked for.
  const Platform::Date anchor = week ? week->start : interval.start;
  currentMonthYear_ = monthYear(anchor, working.locale(), sender.timeZone());
  emit currentMonthYearChanged(currentMonthYear_);
  scheduleMonthFetch(anchor, live);
}

void WeekCoordinator::scheduleMonthFetch(Platform::Date anchor, bool liveScroll) {
  const Platform::Calendar calendar = Platform::Calendar::current();
  const Platform::Date month = WeekFetchPolicy::monthStart(anchor, calendar);
  // Moving around inside the month fetched last asks for nothing new.
  if (lastFetchedMonthStart_ && calendar.isDateEqualTo(month, *lastFetchedMonthStart_, Platform::Calendar::Component::month)) {
    return;
  }
  pendingMonthStart_ = month;
  // Marks this request as the newest. If a callback with number 4 still runs after number 5 was
  // scheduled, it finds the numbers unequal and returns.
  const std::int64_t generation = ++fetchGeneration_;
  fetchTask_.cancel();
  // During a live scroll each call for an unfetched month replaces the waiting one and starts the
  // delay again, so months that merely pass by are not fetched. Otherwise the delay is zero.
  const auto delay = liveScroll ? std::chrono::duration_cast<Platform::Duration>(
                                      std::chrono::duration<double>(WeekFetchPolicy::liveScrollMonthDelaySeconds))
                                : Platform::Duration::zero();
  fetchTask_ = Platform::UI::after(delay, *this, [this, generation] {
    if (generation != fetchGeneration_ || !pendingMonthStart_) return;
    // Noted when the fetch starts and not when it is scheduled; a request that was replaced while
    // waiting would otherwise count as fetched, and its month would be skipped later.
    lastFetchedMonthStart_ = pendingMonthStart_;
    manager_.fetchEvents(CalendarFetchRange::month(*pendingMonthStart_), GoogleCalendarRequestPriority::normal);
  });
}

}  // namespace Vorna
