// The edit of an occurrence of a repeating event: the series' own recurrence, saving the edit
// for a chosen scope and dropping it.

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManagerClient.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Planner/EventEditor/EventEditDiff.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/CalendarStore/CalendarStoreError.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using ZelCore::Event;
using F = EventEditorFeature;
using Send = Platform::Send<F::Action>;
using Span = Platform::CalendarSpan;

// Given to Google with the split and with the calendar move of a series; the field update through
// the manager does not carry it.
constexpr std::string_view seriesUpdatesSent = "none";

// `edited` moved from `occurrence` by whole calendar days and set to its own time of day, applied
// to the series' own date: an "all events" change keeps the series where it starts.
Platform::Date shiftedLike(Platform::Date seriesDate, Platform::Date occurrence, Platform::Date edited,
                           const Platform::Calendar& calendar) {
  using C = Platform::Calendar::Component;
  // Both dates are cut to the start of their day before counting, so the result is calendar days
  // and not full 24-hour spans. An occurrence at 23:00 on Monday moved to 01:00 on Tuesday counts
  // as 1 day, though two hours lie between.
  const auto days =
      calendar.dateComponents({C::day}, calendar.startOfDay(occurrence), calendar.startOfDay(edited)).day.value_or(0);
  // The calendar adds the days, so a clock change on the way cannot shift the date. For a series
  // that starts 3 March 09:00 and an occurrence moved from 17 March 09:00 to 18 March 10:30, days
  // is 1, this day is 4 March and the result is 4 March 10:30.
  const auto day = calendar.dateByAdding(C::day, days, calendar.startOfDay(seriesDate));
  if (!day) return edited;
  const auto time = calendar.dateComponents({C::hour, C::minute, C::second}, edited);
  return calendar.dateBySettingHour(time.hour.value_or(0), time.minute.value_or(0), time.second.value_or(0), *day)
      .value_or(edited);
}

// The changes with their start and end moved onto the series' own dates.
std::vector<CalendarEventField> onSeriesDates(std::vector<CalendarEventField> changes, const Event& stored,
                                              const Event& edited, Platform::Date seriesStart,
                                              Platform::Date seriesEnd) {
  const auto calendar = Platform::Calendar::current();
  for (auto& field : changes) {
    // Start and end are shifted separately, each from its own series date, so a new length carries
    // over: 09:00 to 10:00 edited to 09:00 to 11:00 makes the first occurrence end at 11:00. Other
    // fields pass through untouched.
    if (auto* start = std::get_if<CalendarEventField::StartDate>(&field.change)) {
      start->date = shiftedLike(seriesStart, stored.startDate, edited.startDate, calendar);
    } else if (auto* end = std::get_if<CalendarEventField::EndDate>(&field.change)) {
      end->date = shiftedLike(seriesEnd, stored.endDate, edited.endDate, calendar);
    }
  }
  return changes;
}

bool changesDates(const std::vector<CalendarEventField>& changes) {
  for (const auto& field : changes) {
    if (std::holds_alternative<CalendarEventField::StartDate>(field.change)) return true;
  }
  return false;
}

// The arguments are taken by value because the coroutine's frame has to own them while the update
// is suspended.
Platform::Async<void> updateThroughManager(Event target, std::vector<CalendarEventField> changes, Span span) {
  auto updating = Platform::Dependency<CalendarManagerKey>{}()->updateEvent(std::move(target), std::move(changes), span);
  co_await std::move(updating);
}

// The provider calls of a Google series save; throws what the update or the split threw.
Platform::Async<void> saveGoogleSeries(Event stored, Event edited, RecurringDeletionOption scope) {
  const auto google = Platform::Dependency<GoogleCalendarControlKey>{}();
  const std::string email = F::accountEmail(stored).value_or("");
  // The split receives both whole events and then returns, so neither the field update nor the
  // move below runs for this scope.
  if (scope == RecurringDeletionOption::thisAndFollowing) {
    auto splitting = google->editRecurringEvent(stored, edited, email, std::string(seriesUpdatesSent));
    co_await std::move(splitting);
    co_return;
  }
  // The false says that no conference is queued: AddGoogleMeetConfirmed does nothing while a
  // recurring edit is pending.
  auto changes = EventEditDiff::changedFields(stored, edited, false);
  Event target = stored;
  if (scope == RecurringDeletionOption::allEvents) {
    // The id alone widens the update to the series, which is why the span below stays thisEvent.
    // An event without a series id is taken to be the series itself.
    target.id = stored.recurringEventId.value_or(stored.id);
    if (changesDates(changes)) {
      // The series' own dates are requested just for a change of dates; a new title goes out
      // without this extra call.
      auto reading = google->fetchSeriesRecurrence(email, stored.calendarID, target.id);
      const GoogleSeriesDetails series = co_await std::move(reading);
      changes = onSeriesDates(std::move(changes), stored, edited, series.startDate, series.endDate);
    }
  }
  // An empty diff makes no update call, and the move below is decided on its own.
  if (!changes.empty()) {
    auto updating = updateThroughManager(target, std::move(changes), Span::thisEvent);
    co_await std::move(updating);
  }
  // The move comes after the update because target still names the old calendar; moved first, the
  // event would no longer be where the update looks for it.
  if (stored.calendarID != edited.calendarID) {
    auto moving = google->moveEvent(target, edited.calendarID, std::string(seriesUpdatesSent));
    co_await std::move(moving);
  }
}

// The provider calls of a local series save: this occurrence, it and the later ones, or the
// whole series from its first occurrence.
Platform::Async<void> saveLocalSeries(Event stored, Event edited, RecurringDeletionOption scope) {
  const auto local = Platform::Dependency<AppleCalendarControlKey>{}();
  auto changes = EventEditDiff::changedFields(stored, edited, false);
  Event target = stored;
  // Both wider scopes use futureEvents. What sets allEvents apart is the target: counted from the
  // first occurrence, the future events are the whole series.
  Span span = scope == RecurringDeletionOption::thisEvent ? Span::thisEvent : Span::futureEvents;
  if (scope == RecurringDeletionOption::allEvents) {
    // The store resolves an event without an occurrence date to the series' first occurrence.
    target.originalStartTime.reset();
    if (changesDates(changes)) {
      // The first occurrence has to be read before the update, while it still has the dates the
      // shift starts from.
      auto reading = local->findEvent(stored.eventID);
      const auto first = co_await std::move(reading);
      if (first) changes = onSeriesDates(std::move(changes), stored, edited, first->startDate, first->endDate);
    }
  }
  if (!changes.empty()) {
    auto updating = updateThroughManager(target, std::move(changes), span);
    co_await std::move(updating);
  }
  if (stored.calendarID != edited.calendarID) {
    auto moving = local->moveEvent(stored.eventID, edited.calendarID);
    co_await std::move(moving);
  }
}

// The reducer has already dropped the pending edit when this runs, so all it needs arrives by
// value. It sends no action back: a failure shows in the shared events and in a warning.
Platform::Async<void> saveSeries(Send, Event stored, Event edited, RecurringDeletionOption scope, std::string id) {
  const Platform::Logger logger{"EventEditorFeature"};
  std::exception_ptr failure;
  try {
    if (edited.source.isGoogle()) {
      auto saving = saveGoogleSeries(stored, edited, scope);
      co_await std::move(saving);
    } else {
      auto saving = saveLocalSeries(stored, edited, scope);
      co_await std::move(saving);
    }
  } catch (...) {
    // A cancelled save is not a failed one: it leaves here without the rollback, the log entry or
    // the warning.
    if (Platform::isCancellation(std::current_exception())) throw;
    failure = std::current_exception();
  }
  if (failure) {
    // The occurrence goes back to what the provider still holds, unless something wrote it since.
    Platform::Shared(SharedKeys::allEvents).withLock([&](Platform::IdentifiedArray<Event>& events) {
      // An occurrence that was deleted while the save ran is not found, so the rollback does not
      // bring it back.
      const Event* current = events.find(id);
      if (current && *current == edited) events.upsert(stored);
    });
    // A save the store refused for its span says why, so the user can choose another scope.
    std::optional<std::string> reason;
    // The stored exception is thrown again to sort it by type. An invalidSpan error lends its text
    // to the warning; other errors are logged and the user sees the general message alone.
    try {
      std::rethrow_exception(failure);
    } catch (const Platform::CalendarStoreError& error) {
      logger.error("Error saving recurring event edit: {}", Platform::priv(error.what()));
      if (error.code == Platform::CalendarStoreError::Code::invalidSpan) reason = error.what();
    } catch (const std::exception& error) {
      logger.error("Error saving recurring event edit: {}", Platform::priv(error.what()));
    } catch (...) {
      logger.error("Error saving recurring event edit: {}", Platform::priv("unknown error"));
    }
    WarningHelper::showWarning("Error updating event.", reason ? std::optional<std::string_view>(*reason) : std::nullopt,
                               WarningType::error);
    co_return;
  }
  // Reached after a successful save. A failed one has returned above, so the event it restored
  // keeps its nudges.
  auto caching = Platform::Dependency<EventCacheManagerKey>{}()->saveNow();
  co_await std::move(caching);
  auto withdrawing = Platform::Dependency<EventNudgeSchedulerKey>{}()->cancelNudges(stored.eventID);
  co_await std::move(withdrawing);
}

Platform::Async<void> fetchSeriesRecurrence(Send send, std::string accountEmail, std::string calendarID,
                                            std::string seriesID) {
  std::optional<std::vector<std::string>> rules;
  // Tells a failed request from a series that has no rules, since both leave the rules empty. A
  // failure sends nothing and leaves the state as it was.
  bool read = false;
  try {
    auto reading = Platform::Dependency<GoogleCalendarControlKey>{}()->fetchSeriesRecurrence(accountEmail, calendarID,
                                                                                             seriesID);
    rules = (co_await std::move(reading)).recurrence;
    read = true;
  } catch (...) {
    if (Platform::isCancellation(std::current_exception())) throw;
    Platform::Logger{"EventEditorFeature"}.error("Failed to fetch series recurrence: {}",
                                                 Platform::priv(Platform::Failure::current().localizedDescription()));
  }
  if (!read) co_return;
  // Sent outside the try block, so an error raised while sending is not logged as a failed fetch.
  auto sending = send(F::FetchedSeriesRecurrence{std::move(rules)});
  co_await std::move(sending);
}

// Shared by the guard that starts the fetch and the case that takes its answer, so both agree on
// when rules are missing.
bool lacksRules(const std::optional<std::vector<std::string>>& rules) { return !rules || rules->empty(); }

}  // namespace

// Google gives an occurrence the id of its series but not the series' rules, so they are requested
// separately. The effect is empty when there is no copy, when it has rules, or when the series id,
// the Google source or the account is missing.
EventEditorFeature::Effect EventEditorFeature::seriesRecurrenceFetch(const State& state) {
  const auto& copy = state.pendingRecurringEdit;
  if (!copy || !lacksRules(copy->recurrence) || !copy->recurringEventId) return {};
  const auto email = accountEmail(*copy);
  if (!copy->source.isGoogle() || !email || email->empty()) return {};
  return Effect::run(fetchSeriesRecurrence, *email, copy->calendarID, *copy->recurringEventId);
}

EventEditorFeature::Effect EventEditorFeature::reduceRecurring(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const FetchedSeriesRecurrence& fetched) -> Effect {
            // Rules already on the copy stay; an empty list counts as none.
            if (state.pendingRecurringEdit && !lacksRules(state.pendingRecurringEdit->recurrence)) return {};
            if (state.pendingRecurringEdit) state.pendingRecurringEdit->recurrence = fetched.rrules;
            // The same rules go to the copy and to the baseline, so hasPendingRecurringEditChanges
            // sees no edit in them. If a weekly rule arrives and the stored occurrence has none,
            // comparing with the stored event would report a change the user did not make.
            state.recurringEditRecurrenceBaseline = fetched.rrules;
            return {};
          },
          [&](const SaveRecurringEdit& save) -> Effect {
            if (!state.pendingRecurringEdit) return {};
            Event edited = *state.pendingRecurringEdit;
            // Read before the edit is written to allEvents below; read afterwards, it would return
            // the edit, leaving nothing to compare with or to roll back to.
            const Event stored = state.storedEvent().value_or(edited);
            // The planner shows the edited occurrence at once.
            state.allEvents.withLock([&edited](Platform::IdentifiedArray<Event>& events) { events.upsert(edited); });
            state.pendingRecurringEdit.reset();
            state.previousTimedDateRange.reset();
            state.recurringEditRecurrenceBaseline.reset();
            refreshAvailabilityPresentation(state);
            return Effect::run(saveSeries, stored, std::move(edited), save.scope, state.id);
          },
          [&](const CancelRecurringEdit&) -> Effect {
            // With the copy gone, editedEvent falls back to a pending edit, the draft or the
            // stored event.
            state.pendingRecurringEdit.reset();
            state.previousTimedDateRange.reset();
            state.recurringEditRecurrenceBaseline.reset();
            refreshAvailabilityPresentation(state);
            return {};
          },
          [](const auto&) -> Effect { return {}; },
      },
      action);
}

}  // namespace Vorna
