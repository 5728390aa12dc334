// One occurrence of a repeating Google event: deleting it, its series or it and what follows, and
// editing it and what follows by cutting the series and starting a new one. Each write is all or
// nothing where Google allows it: a failed cut deletes nothing, and a new series that could not be
// created gives the old one its lines back.

#include <exception>
#include <unordered_set>
#include <utility>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleRecurrenceLines.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using Case = GoogleCalendarError::Case;
using Events = Platform::IdentifiedArray<ZelCore::Event>;

std::shared_ptr<GoogleAccountManager> seriesAccountManager() { return Platform::Dependency<GoogleAccountManagerKey>{}(); }

std::string newSeriesUUID() { return Platform::Dependency<Platform::UUIDKey>{}()().uuidString(); }

// Google's id of the occurrence's series (its own id for the series' first event).
std::string seriesIDOf(const ZelCore::Event& occurrence) {
  return occurrence.recurringEventId && !occurrence.recurringEventId->empty() ? *occurrence.recurringEventId
                                                                              : ZelCore::googleEventID(occurrence);
}

// Whether the event belongs to the series of that id in the account: another account invited to
// the same series holds events of the same ids, and keeps them.
bool inSeries(const ZelCore::Event& event, const std::string& seriesID, const ZelCore::CalendarSource& account) {
  return event.source == account && (event.recurringEventId == seriesID || ZelCore::googleEventID(event) == seriesID);
}

// Where an occurrence stands in its series: its original start, wherever it was moved to (for an
// all-day series the anchor of its original date). The series is cut there.
Platform::Date originalStart(const ZelCore::Event& occurrence) {
  return occurrence.originalStartTime.value_or(occurrence.startDate);
}

// Takes the account's events of the series whose original start is at or after `from` out of
// "allEvents"; returns their ids. A moved occurrence goes or stays by its place in the series, not
// by its new time.
std::unordered_set<std::string> removeFollowing(const std::string& seriesID, const ZelCore::CalendarSource& account,
                                                Platform::Date from) {
  std::unordered_set<std::string> removed;
  Platform::Shared(SharedKeys::allEvents).withLock([&](Events& events) {
    events.removeIf([&](const ZelCore::Event& event) {
      if (!inSeries(event, seriesID, account) || originalStart(event) < from) return false;
      removed.insert(event.id);
      return true;
    });
  });
  return removed;
}

// Drops the removed events from the cache too, so they do not come back before the next sync, and
// writes "allEvents" into it.
Platform::Async<void> saveCacheWithout(std::unordered_set<std::string> removedIDs) {
  const auto cache = Platform::Dependency<EventCacheManagerKey>{}();
  if (!removedIDs.empty()) {
    auto removing = cache->removeEvents(std::move(removedIDs), {}, {});
    co_await std::move(removing);
  }
  auto saving = cache->saveNow();
  co_await std::move(saving);
}

std::vector<std::string> linesOf(const Platform::GoogleApi::Event& series) {
  return series.recurrence().value_or(std::vector<std::string>{});
}

std::vector<GoogleCalendarEventField> recurrenceChange(std::vector<std::string> lines) {
  return {GoogleCalendarEventField{GoogleCalendarEventField::Recurrence{std::move(lines)}}};
}

}  // namespace

Platform::Async<void> GoogleCalendarControl::deleteRecurringEvent(ZelCore::Event occurrence,
                                                                  RecurringEventDeletionScope scope,
                                                                  std::string sendUpdates) {
  if (!occurrence.source.isGoogle()) throw GoogleCalendarError(Case::failedToDeleteEvent);
  const std::string email = occurrence.source.email().value_or("");
  const std::string seriesID = seriesIDOf(occurrence);
  std::unordered_set<std::string> removed;
  switch (scope) {
    case RecurringEventDeletionScope::thisInstanceOnly: {
      auto deleting = seriesAccountManager()->deleteCalendarEvent(email, occurrence.calendarID,
                                                                  ZelCore::googleEventID(occurrence), sendUpdates);
      co_await std::move(deleting);
      Platform::Shared(SharedKeys::allEvents).withLock([&](Events& events) { events.remove(occurrence.id); });
      break;
    }
    case RecurringEventDeletionScope::allEvents: {
      auto deleting = seriesAccountManager()->deleteCalendarEvent(email, occurrence.calendarID, seriesID, sendUpdates);
      co_await std::move(deleting);
      Platform::Shared(SharedKeys::allEvents).withLock([&](Events& events) {
        events.removeIf([&](const ZelCore::Event& event) {
          const bool gone =
              (event.source == occurrence.source && event.recurringEventId == seriesID) || event.id == occurrence.id;
          if (gone) removed.insert(event.id);
          return gone;
        });
      });
      break;
    }
    case RecurringEventDeletionScope::thisAndFollowing: {
      auto deleting = deleteThisAndFollowing(occurrence, email, sendUpdates);
      co_await std::move(deleting);
      removed = removeFollowing(seriesID, occurrence.source, originalStart(occurrence));
      break;
    }
  }
  co_await saveCacheWithout(std::move(removed));
}

Platform::Async<void> GoogleCalendarControl::deleteThisAndFollowing(ZelCore::Event occurrence, std::string accountEmail,
                                                                    std::string sendUpdates) {
  const auto manager = seriesAccountManager();
  const std::string seriesID = seriesIDOf(occurrence);
  auto reading = manager->fetchCalendarEvent(accountEmail, occurrence.calendarID, seriesID);
  const Platform::GoogleApi::Event series = co_await std::move(reading);
  if (const auto lines = linesOf(series); !lines.empty()) {
    // Nothing is deleted unless the series first ends before the occurrence: the occurrences after
    // it would otherwise stay on Google while they vanish here.
    auto cut = GoogleRecurrenceLines::cutBefore(lines, originalStart(occurrence), EventUtils::hasAllDayDates(series));
    auto cutting = manager->updateCalendarEvent(accountEmail, occurrence.calendarID, seriesID,
                                                recurrenceChange(std::move(cut)), sendUpdates);
    (void)co_await std::move(cutting);
  }
  auto deleting =
      manager->deleteCalendarEvent(accountEmail, occurrence.calendarID, ZelCore::googleEventID(occurrence), sendUpdates);
  co_await std::move(deleting);
  Platform::Shared(SharedKeys::allEvents).withLock([&](Events& events) { events.remove(occurrence.id); });
}

Platform::Async<std::string> GoogleCalendarControl::editRecurringEvent(ZelCore::Event occurrence, ZelCore::Event edited,
                                                                       std::string accountEmail,
                                                                       std::string sendUpdates) {
  const auto manager = seriesAccountManager();
  const std::string seriesID = seriesIDOf(occurrence);
  auto reading = manager->fetchCalendarEvent(accountEmail, occurrence.calendarID, seriesID);
  const Platform::GoogleApi::Event series = co_await std::move(reading);
  const std::vector<std::string> oldLines = linesOf(series);

  std::optional<std::vector<std::string>> newLines;
  if (edited.recurrence && !edited.recurrence->empty()) {
    newLines = edited.recurrence;
  } else if (!oldLines.empty()) {
    newLines = oldLines;
  }
  // Both rules are checked before the first write, so a refused one changes nothing.
  if (newLines) GoogleRecurrenceLines::check(*newLines);
  std::optional<std::vector<std::string>> cut;
  if (!oldLines.empty()) {
    cut = GoogleRecurrenceLines::cutBefore(oldLines, originalStart(occurrence), EventUtils::hasAllDayDates(series));
  }
  if (cut) {
    auto cutting = manager->updateCalendarEvent(accountEmail, occurrence.calendarID, seriesID,
                                                recurrenceChange(std::move(*cut)), sendUpdates);
    (void)co_await std::move(cutting);
  }

  ZelCore::Event created = edited.copy({.eventID = newSeriesUUID(), .id = newSeriesUUID(), .recurrence = std::optional<std::optional<std::vector<std::string>>>(std::in_place, newLines),
                                        
                                        .recurringEventId = std::optional<std::string>()});
  // A copy stays the occurrence it was made from; the new series is no occurrence of anything.
  created.originalStartTime.reset();

  std::string createdID;
  std::exception_ptr failure;
  try {
    auto adding = addEvent(std::move(created));
    createdID = co_await std::move(adding);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (!Platform::isCancellation(failure) && !oldLines.empty()) {
      try {
        auto restoring = manager->updateCalendarEvent(accountEmail, occurrence.calendarID, seriesID,
                                                      recurrenceChange(oldLines), sendUpdates);
        (void)co_await std::move(restoring);
      } catch (...) {
        if (Platform::isCancellation(std::current_exception())) throw;
        logger_.error("Failed to restore the recurrence of event {} for account {}", Platform::priv(seriesID),
                      Platform::priv(accountEmail));
      }
    }
    std::rethrow_exception(failure);
  }

  co_await saveCacheWithout(removeFollowing(seriesID, occurrence.source, originalStart(occurrence)));
  co_return createdID;
}

}  // namespace Vorna
