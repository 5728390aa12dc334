// Reading events from Google: the full and incremental sync of one calendar, the fetch of every
// calendar of an account, and a participant's events for the meeting planner.

#include <utility>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/SyncTokenStore.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleListingPages.hpp"
#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/GoogleApi/ApiError.hpp"
#include "platform/GoogleApi/EventsPage.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using Platform::GoogleApi::EventsListParameters;
using Platform::GoogleApi::Query;
using Success = GoogleCalendarIncrementalSyncOutcome::Success;
using TokenExpired = GoogleCalendarIncrementalSyncOutcome::TokenExpired;

constexpr const char* fullSyncLabel = "fullSyncOneCalendar(for:calendarId:calendarEntry:range:priority:)";
constexpr const char* incrementalLabel =
    "fetchCalendarEventsIncrementalWithToken(storedToken:email:calendarId:calendarEntry:priority:)";
constexpr const char* participantLabel = "fetchParticipantCalendarEvents(for:participantEmail:range:priority:)";

// What both syncs list; working-location entries and any other type are left out.
const std::vector<std::string>& syncedEventTypes() {
  // One list for both syncs keeps them in step: a sync token continues the listing it came from,
  // so the incremental request has to filter by the same types as the full one.
  static const std::vector<std::string> types{"default", "birthday", "fromGmail", "outOfOffice", "focusTime"};
  return types;
}

// What shows when someone is busy; their birthdays and mail-made events say nothing of it.
const std::vector<std::string>& participantEventTypes() {
  static const std::vector<std::string> types{"default", "outOfOffice", "focusTime", "workingLocation"};
  return types;
}

// Whether Google refuses the account this one calendar (gone, or no longer shared with it).
bool isCalendarRefusal(const std::exception& error) {
  // These statuses concern a single calendar, which lets fetchEventsNow skip it and go on. An
  // error that is not an API status gives false and ends the whole fetch.
  const auto* answer = dynamic_cast<const Platform::GoogleApi::ApiError*>(&error);
  return answer != nullptr && answer->kind() == Platform::GoogleApi::ApiError::Kind::status &&
         (answer->code() == 403 || answer->code() == 404);
}

bool isExpiredToken(const std::exception_ptr& failure) {
  try {
    // Rethrown only to learn its type. It takes a stored exception because the caller looks at the
    // failure after its handler has ended.
    std::rethrow_exception(failure);
  } catch (const Platform::GoogleApi::ApiError& error) {
    return error.kind() == Platform::GoogleApi::ApiError::Kind::status && error.code() == 410;
  } catch (...) {
    return false;
  }
}

}  // namespace

Platform::GoogleApi::EventsPage GoogleAccountManager::eventsReply(Platform::Json reply, const char* callingFunction) const {
  try {
    return Platform::GoogleApi::EventsPage::decode(std::move(reply));
  } catch (const Platform::JsonError&) {
    logger_.error("Google Calendar query returned an unexpected response type in {}", Platform::pub(callingFunction));
    throw GoogleCalendarError(GoogleCalendarError::Case::failedToFetchEvents);
  }
}

// The window reaches two years back and three ahead by calendar arithmetic, not by a fixed number
// of days: from a moment in June 2024 it runs from June 2022 to June 2027.
CalendarFetchRange GoogleAccountManager::defaultSyncWindow(Platform::Date now, const Platform::Calendar& calendar) {
  const auto start = calendar.dateByAdding(Platform::Calendar::Component::year, -2, now);
  const auto end = calendar.dateByAdding(Platform::Calendar::Component::year, 3, now);
  // If either end cannot be computed, the window shrinks to the single moment now instead of being
  // open on one side.
  if (!start || !end) return CalendarFetchRange::customRange(now, now);
  return CalendarFetchRange::customRange(*start, *end);
}

// ---- one calendar ----

Platform::Async<GoogleCalendarIncrementalSyncResult> GoogleAccountManager::fullSyncOneCalendar(
    std::string email, std::string calendarId, Platform::GoogleApi::CalendarListEntry calendarEntry,
    CalendarFetchRange range, GoogleCalendarRequestPriority priority) {
  return onActor(fullSyncNow(std::move(email), std::move(calendarId), std::move(calendarEntry), range, priority));
}

// Lists the calendar within the range, page by page, and gathers everything in one result. A
// failure on any page throws, so a partial result is never returned. Deleted events are not asked
// for, and cancelledEventIDs stays empty.
Platform::Async<GoogleCalendarIncrementalSyncResult> GoogleAccountManager::fullSyncNow(
    std::string email, std::string calendarId, Platform::GoogleApi::CalendarListEntry calendarEntry,
    CalendarFetchRange range, GoogleCalendarRequestPriority priority) {
  auto authenticating = authenticate(email);
  (void)co_await std::move(authenticating);
  EventsListParameters parameters;
  parameters.timeMin = range.startDate();
  parameters.timeMax = range.endDate();
  // Recurring events arrive as their single occurrences, so each one in the range becomes an event
  // of its own.
  parameters.singleEvents = true;
  parameters.showHiddenInvitations = true;
  parameters.eventTypes = syncedEventTypes();
  // Read once, so that all pages of this sync are coloured from the same palette even if another
  // fetch replaces it meanwhile.
  const auto palette = Platform::Shared(SharedKeys::googleCalendarColors).value();
  const std::string mappedCalendar = calendarEntry.id().value_or("");
  GoogleCalendarIncrementalSyncResult result;
  GoogleListingPages pages;
  while (true) {
    auto listing = enqueueNow(Query::eventsList(calendarId, parameters), email, 1, priority, fullSyncLabel);
    const auto page = eventsReply(co_await std::move(listing), fullSyncLabel);
    for (const auto& item : page.items()) {
      // An item from which makeEvent builds nothing is left out without an error.
      if (auto event = EventUtils::makeEvent(item, mappedCalendar, EventUtils::eventColor(item, calendarEntry, palette), email)) {
        result.changedEvents.push_back(std::move(*event));
      }
    }
    // Only the page token changes between requests; range, types and flags have to stay the same
    // for the pages to belong to one listing.
    parameters.pageToken = pages.follow(page.nextPageToken());
    if (!parameters.pageToken) {
      // Google sends the sync token with the last page, so it is read only when no further page
      // follows. It is handed back in the result rather than stored here.
      result.nextSyncToken = page.nextSyncToken();
      co_return result;
    }
  }
}

Platform::Async<GoogleCalendarIncrementalSyncResult> GoogleAccountManager::fetchCalendarEventsIncrementalWithToken(
    std::string storedToken, std::string email, std::string calendarId, Platform::GoogleApi::CalendarListEntry calendarEntry,
    GoogleCalendarRequestPriority priority) {
  return onActor(
      incrementalNow(std::move(storedToken), std::move(email), std::move(calendarId), std::move(calendarEntry), priority));
}

Platform::Async<GoogleCalendarIncrementalSyncResult> GoogleAccountManager::incrementalNow(
    std::string storedToken, std::string email, std::string calendarId, Platform::GoogleApi::CalendarListEntry calendarEntry,
    GoogleCalendarRequestPriority priority) {
  // No time range is set, as Google does not accept one together with a sync token; the token
  // stands for the listing it came from.
  EventsListParameters parameters;
  parameters.singleEvents = true;
  // Without this, an event deleted since the last sync would not be reported, and the copy kept
  // here would stay.
  parameters.showDeleted = true;
  parameters.showHiddenInvitations = true;
  parameters.eventTypes = syncedEventTypes();
  parameters.syncToken = storedToken;
  const auto palette = Platform::Shared(SharedKeys::googleCalendarColors).value();
  const std::string mappedCalendar = calendarEntry.id().value_or("");
  GoogleCalendarIncrementalSyncResult result;
  GoogleListingPages pages;
  while (true) {
    std::optional<Platform::GoogleApi::EventsPage> page;
    // A coroutine may not await inside a catch block, and removing the token is awaited. The
    // failure is therefore kept and dealt with after the handler.
    std::exception_ptr failure;
    try {
      auto listing = enqueueNow(Query::eventsList(calendarId, parameters), email, 1, priority, incrementalLabel);
      page = eventsReply(co_await std::move(listing), incrementalLabel);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // Any other failure passes on unchanged and leaves the token in the store, so the next sync
      // can continue from it.
      if (!isExpiredToken(failure)) std::rethrow_exception(failure);
      // Google wants a full sync: the old token is of no use to anyone any more.
      auto removing = Platform::Dependency<SyncTokenStoreKey>{}()->removeToken(email, calendarId);
      // Finished before the error is thrown, so whoever reacts to it with a new sync no longer
      // finds the old token. Changes gathered from earlier pages are dropped; the full sync lists
      // events afresh.
      co_await std::move(removing);
      throw GoogleAccountError::syncTokenExpired(calendarId, email);
    }
    for (const auto& item : page->items()) {
      // Tested before an event is built, because a cancelled item is reported by its id alone. A
      // page with a confirmed "a" and a cancelled "b" adds "a" to changedEvents and "b" to
      // cancelledEventIDs.
      if (item.status() == "cancelled") {
        if (const auto id = item.id(); id && !id->empty()) result.cancelledEventIDs.push_back(*id);
        continue;
      }
      if (auto event = EventUtils::makeEvent(item, mappedCalendar, EventUtils::eventColor(item, calendarEntry, palette), email)) {
        result.changedEvents.push_back(std::move(*event));
      }
    }
    parameters.pageToken = pages.follow(page->nextPageToken());
    if (!parameters.pageToken) {
      result.nextSyncToken = page->nextSyncToken();
      co_return result;
    }
  }
}

// ---- an account ----

Platform::Async<std::vector<std::pair<std::string, GoogleCalendarIncrementalSyncOutcome>>> GoogleAccountManager::fetchEvents(
    std::string email, GoogleCalendarRequestPriority priority, FetchProgress progress) {
  return onActor(fetchEventsNow(std::move(email), priority, std::move(progress)));
}

// Refreshes the calendar list, then syncs the calendars one after another: incrementally where a
// token is stored, in full where there is none. What happens to a failure depends on its kind: an
// expired token leads to a full sync, a refusal skips that calendar, and anything else ends the
// fetch without outcomes.
Platform::Async<std::vector<std::pair<std::string, GoogleCalendarIncrementalSyncOutcome>>> GoogleAccountManager::fetchEventsNow(
    std::string email, GoogleCalendarRequestPriority priority, FetchProgress progress) {
  auto listing = fetchCalendarListNow(email, priority);
  const auto entries = co_await std::move(listing);
  const int total = static_cast<int>(entries.size());
  // Reported before the first calendar, so the total is known from the start, and even for an
  // account with no calendars.
  if (progress) progress(email, 0, total);
  std::vector<std::pair<std::string, GoogleCalendarIncrementalSyncOutcome>> outcomes;
  const auto tokens = Platform::Dependency<SyncTokenStoreKey>{}();
  const auto window = [] {
    // Worked out at each use, so a full sync late in a long fetch counts its years from that
    // moment.
    return defaultSyncWindow(Platform::Dependency<Platform::DateKey>{}()(), Platform::Calendar::current());
  };
  int finished = 0;
  for (const auto& entry : entries) {
    const std::string calendarId = entry.id().value_or("primary");
    std::exception_ptr failure;
    try {
      // Repeated for each calendar, since the account can become unusable during a long fetch. Its
      // errors are not refusals of one calendar, so they end the loop.
      auto authenticating = authenticate(email);
      (void)co_await std::move(authenticating);
      auto reading = tokens->token(email, calendarId);
      const auto token = co_await std::move(reading);
      if (token) {
        auto syncing = incrementalNow(*token, email, calendarId, entry, priority);
        auto result = co_await std::move(syncing);
        outcomes.emplace_back(calendarId, GoogleCalendarIncrementalSyncOutcome{Success{std::move(result)}});
      } else {
        auto syncing = fullSyncNow(email, calendarId, entry, window(), priority);
        auto result = co_await std::move(syncing);
        outcomes.emplace_back(calendarId, GoogleCalendarIncrementalSyncOutcome{Success{std::move(result)}});
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // The failure is rethrown to sort it by type. A throw inside these handlers leaves the
      // method; coming out of them means the calendar is either skipped or, with expired set,
      // synced again.
      bool expired = false;
      try {
        std::rethrow_exception(failure);
      } catch (const GoogleAccountError& error) {
        if (error.errorCase() != GoogleAccountError::Case::syncTokenExpired) throw;
        expired = true;
      } catch (const std::exception& error) {
        // Cancellation is tested first, so that a fetch that was called off stops instead of
        // moving on to the next calendar.
        if (Platform::isCancellation(failure) || !isCalendarRefusal(error)) throw;
        // One calendar Google no longer lets the account read does not hold up its others.
        logger_.error("Skipping Google calendar {} of account {}: {}", Platform::priv(calendarId), Platform::priv(email),
                      Platform::priv(std::string(error.what())));
      }
      // Stands outside the handlers because this sync has to be awaited.
      if (expired) {
        auto syncing = fullSyncNow(email, calendarId, entry, window(), priority);
        auto result = co_await std::move(syncing);
        // TokenExpired carries a complete result as well: the receiver learns that the events come
        // from a new full listing and not from changes since the last one.
        outcomes.emplace_back(calendarId, GoogleCalendarIncrementalSyncOutcome{TokenExpired{calendarId, email, std::move(result)}});
      }
    }
    // Skipped calendars count too, so the progress reaches its total. With three calendars of
    // which one is refused, it runs from 0 to 3 while outcomes holds two.
    ++finished;
    if (progress) progress(email, finished, total);
  }
  co_return outcomes;
}

// ---- a participant ----

Platform::Async<std::vector<ZelCore::Event>> GoogleAccountManager::fetchParticipantCalendarEvents(
    std::string email, std::string participantEmail, CalendarFetchRange range, GoogleCalendarRequestPriority priority) {
  return onActor(participantEventsNow(std::move(email), std::move(participantEmail), range, priority));
}

Platform::Async<std::vector<ZelCore::Event>> GoogleAccountManager::participantEventsNow(std::string email,
                                                                                      std::string participantEmail,
                                                                                      CalendarFetchRange range,
                                                                                      GoogleCalendarRequestPriority priority) {
  auto authenticating = authenticate(email);
  (void)co_await std::move(authenticating);
  // Brought to one form first, as it serves three purposes below: the calendar to ask for, the
  // calendar id of the events made, and the key of their colour.
  const std::string participant =
      Platform::Text::lowercased(Platform::Text::trimmingWhitespaceAndNewlines(participantEmail));
  EventsListParameters parameters;
  parameters.timeMin = range.startDate();
  parameters.timeMax = range.endDate();
  parameters.singleEvents = true;
  parameters.showHiddenInvitations = true;
  parameters.eventTypes = participantEventTypes();
  // One colour for all of the participant's events, instead of the colour of each event as in the
  // syncs.
  const std::string color = PlannerAvailabilityOverlayParticipant::colorHexFor(participant);
  std::vector<ZelCore::Event> events;
  GoogleListingPages pages;
  while (true) {
    // The participant's calendar is read with the rights of the account in email. If Google
    // refuses it, the error goes to the caller; nothing is skipped here.
    auto listing = enqueueNow(Query::eventsList(participant, parameters), email, 1, priority, participantLabel);
    const auto page = eventsReply(co_await std::move(listing), participantLabel);
    for (const auto& item : page.items()) {
      if (auto event = EventUtils::makeEvent(item, participant, color, email)) events.push_back(std::move(*event));
    }
    parameters.pageToken = pages.follow(page.nextPageToken());
    // No sync token is kept, so each call lists the whole range again.
    if (!parameters.pageToken) co_return events;
  }
}

}  // namespace Vorna
