// The changes the program makes to an event of a connected account: each one sent to Google
// first; the copies in "allEvents" and the event cache follow what Google accepted.

#include <algorithm>
#include <utility>
#include <variant>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleRecurrenceLines.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "core/Sources/Models/Participant.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/GoogleApi/JsonPatch.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using Case = GoogleAccountError::Case;
using Platform::GoogleApi::Query;

// Names of the public calls, handed to the request queue and mostly to eventReply as well, which
// logs the name when a reply cannot be decoded.
constexpr const char* createLabel = "createCalendarEvent(for:calendarId:event:sendUpdates:)";
constexpr const char* deleteLabel = "deleteCalendarEvent(for:calendarId:eventId:sendUpdates:)";
constexpr const char* fetchLabel = "fetchCalendarEvent(for:calendarId:id:)";
constexpr const char* updateLabel = "updateCalendarEvent(for:calendarId:id:updates:sendUpdates:)";
constexpr const char* conferenceLabel = "addGoogleMeetConference(for:calendarId:eventId:sendUpdates:)";
constexpr const char* moveLabel = "moveCalendarEvent(for:sourceCalendarId:eventId:destinationCalendarId:sendUpdates:)";

// Requests for a change the user is waiting for go out with this priority; the calendar list read
// during a move uses the normal one.
constexpr auto high = GoogleCalendarRequestPriority::high;

// The colour a calendar's events show: the calendar's own, else the accent colour.
std::string calendarColor(const std::string& calendarID) {
  // Works on a snapshot of the calendars, so no lock is held while the caller uses the colour.
  const auto calendars = Platform::Shared(SharedKeys::allCalendars).value();
  if (const auto* calendar = calendars.find(calendarID)) return calendar->color;
  return EventUtils::accentColorHex();
}

// Starts the save as a separate task and returns at once. The change has already been accepted by
// Google, so the caller's result does not wait for the cache.
void saveCacheNow() {
  auto cache = Platform::Dependency<EventCacheManagerKey>{}();
  Platform::spawn([cache] { return cache->saveNow(); });
}

}  // namespace

// Turns a reply into an event and a decoding failure into a GoogleCalendarError, so that callers
// do not have to deal with JSON errors. The reply is consumed.
Platform::GoogleApi::Event GoogleAccountManager::eventReply(Platform::Json reply, const char* callingFunction) const {
  try {
    return Platform::GoogleApi::Event::decode(std::move(reply));
  } catch (const Platform::JsonError&) {
    logger_.error("Google Calendar query returned an unexpected response type in {}", Platform::pub(callingFunction));
    throw GoogleCalendarError(GoogleCalendarError::Case::failedToFetchEvents);
  }
}

// ---- create, read ----

Platform::Async<Platform::GoogleApi::Event> GoogleAccountManager::createCalendarEvent(std::string email,
                                                                                     std::string calendarID,
                                                                                     Platform::GoogleApi::Event event,
                                                                                     std::string sendUpdates) {
  // The public calls wrap a "Now" coroutine in onActor, which is where the work on the manager's
  // state runs. Arguments are taken by value and moved in, because the coroutine goes on after the
  // caller's own variables may be gone.
  return onActor(createNow(std::move(email), std::move(calendarID), std::move(event), std::move(sendUpdates)));
}

Platform::Async<Platform::GoogleApi::Event> GoogleAccountManager::createNow(std::string email, std::string calendarID,
                                                                           Platform::GoogleApi::Event event,
                                                                           std::string sendUpdates) {
  // Done before authentication and sending, so that rules the check refuses cost no request.
  if (const auto lines = event.recurrence()) GoogleRecurrenceLines::check(*lines);
  // The account returned is not used here; the step is needed for its success, and a failure ends
  // the call before anything is sent.
  auto authenticating = authenticate(email);
  (void)co_await std::move(authenticating);
  auto sending = enqueueNow(Query::eventsInsert(calendarID, event, sendUpdates), email, 1, high, createLabel);
  const Platform::GoogleApi::Event created = eventReply(co_await std::move(sending), createLabel);
  // A created event that has no local form is logged and still returned, because by now it exists
  // at Google and reporting a failure would invite a second creation.
  if (auto local = EventUtils::makeEvent(created, calendarID, calendarColor(calendarID), email)) {
    Platform::Shared(SharedKeys::allEvents).withLock([&local](Platform::IdentifiedArray<ZelCore::Event>& events) {
      // The list may have gained this event while the request was under way. The copy already
      // there is kept, so the event does not appear twice.
      if (!events.contains(local->id)) events.append(std::move(*local));
    });
    saveCacheNow();
  } else {
    logger_.error("Failed to convert created Google Calendar event to the local event model");
  }
  logger_.notice("Created Google Calendar event {} for account {}", Platform::priv(created.id().value_or("unknown")),
                 Platform::priv(email));
  // The caller gets Google's version, with the id and the other values Google filled in, and not
  // the event it passed.
  co_return created;
}

Platform::Async<Platform::GoogleApi::Event> GoogleAccountManager::fetchCalendarEvent(std::string email,
                                                                                    std::string calendarID,
                                                                                    std::string eventID) {
  return onActor(fetchEventNow(std::move(email), std::move(calendarID), std::move(eventID)));
}

Platform::Async<Platform::GoogleApi::Event> GoogleAccountManager::fetchEventNow(std::string email, std::string calendarID,
                                                                               std::string eventID) {
  // Callers such as updateNow pass an id that has been through this conversion already, so it has
  // to leave Google's own id unchanged.
  eventID = ZelCore::googleEventID(email, eventID);
  auto authenticating = authenticate(email);
  (void)co_await std::move(authenticating);
  auto sending = enqueueNow(Query::eventsGet(calendarID, eventID), email, 1, high, fetchLabel);
  co_return eventReply(co_await std::move(sending), fetchLabel);
}

// ---- delete ----

Platform::Async<void> GoogleAccountManager::deleteCalendarEvent(std::string email, std::string calendarID,
                                                                std::string eventID, std::string sendUpdates) {
  return onActor(deleteNow(std::move(email), std::move(calendarID), std::move(eventID), std::move(sendUpdates)));
}

// Deletes at Google first and here afterwards. Unlike the other changes it looks the account up
// itself, so it can use the stored spelling of the address for the request, the key and the cache.
Platform::Async<void> GoogleAccountManager::deleteNow(std::string email, std::string calendarID, std::string eventID,
                                                      std::string sendUpdates) {
  if (!GoogleServiceSettings::current().isConfigured()) throw GoogleAccountError(Case::configurationError);
  const std::string normalized = ZelCore::normalizedEmail(email);
  const auto accounts = loadNow();
  const auto found = std::ranges::find_if(
      accounts, [&](const GoogleAccount& account) { return ZelCore::normalizedEmail(account.email) == normalized; });
  if (found == accounts.end()) {
    logger_.error("No Google account found for email {}", Platform::priv(email));
    throw GoogleAccountError(Case::accountNotFound);
  }
  // The stored spelling may differ from the caller's. The cache filter in removeThenSave compares
  // addresses exactly, so this one is passed on from here.
  const std::string accountEmail = found->email;
  // Google is addressed by its own id; the planner's copy by the key of this account.
  eventID = ZelCore::googleEventID(accountEmail, ZelCore::googleEventID(email, eventID));
  std::exception_ptr failure;
  try {
    // Thrown inside the try block, so a missing sign-in state is logged and judged in the same way
    // as a failed request.
    if (!found->authState) throw GoogleAccountError(Case::authenticationFailed);
    auto sending = enqueueNow(Query::eventsDelete(calendarID, eventID, sendUpdates), accountEmail, 1, high, deleteLabel);
    (void)co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    // Reached just after Google has confirmed the deletion. Removing the event earlier would lose
    // it from the planner when the request fails.
    removeLocalEvent(accountEmail, eventID);
    logger_.notice("Deleted Google Calendar event {} for account {}", Platform::priv(eventID), Platform::priv(accountEmail));
    co_return;
  }
  try {
    // Thrown again to get at the exception's type and text. Something that is not a std::exception
    // passes straight on to the caller, and the local copy stays.
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    // A cancelled request says nothing about the event, so it is neither logged as a failure nor
    // followed by a local removal.
    if (Platform::isCancellation(failure)) throw;
    logger_.error("Failed to delete Google Calendar event {} for account {}: {}", Platform::priv(eventID),
                  Platform::priv(accountEmail), Platform::priv(std::string(error.what())));
    // An error that means the event is already gone falls through to the local removal below, and
    // the call ends as a success. Any other error leaves the planner's copy in place.
    if (!isNotFoundOrDeletedError(error)) throw;
  }
  // Google no longer has it: it is gone here too.
  removeLocalEvent(accountEmail, eventID);
}

// Takes the event out of the planner at once and leaves the cache to a task of its own. It expects
// Google's id, from which it builds the account's key.
void GoogleAccountManager::removeLocalEvent(const std::string& email, const std::string& eventID) {
  const std::string key = ZelCore::googleEventKey(email, eventID);
  Platform::Shared(SharedKeys::allEvents).withLock([&key](Platform::IdentifiedArray<ZelCore::Event>& events) {
    events.remove(key);
  });
  // The series' id also takes every cached instance of a deleted repeating event.
  auto cache = Platform::Dependency<EventCacheManagerKey>{}();
  // The task outlives this call, so it holds copies of the address and the id and not the
  // references passed in.
  Platform::spawn([cache, email, eventID]() { return removeThenSave(cache, email, eventID); });
}

// Its parameters are values because they must live in the coroutine across both waits.
Platform::Async<void> GoogleAccountManager::removeThenSave(std::shared_ptr<EventCacheManager> cache, std::string email,
                                                           std::string eventID) {
  // Only this account's copies go: another account invited to the same series holds the same ids.
  auto removing = cache->removeEvents({ZelCore::googleEventKey(email, eventID)}, {}, {eventID},
                                      [email](const ZelCore::Event& event) {
                                        // The address is compared letter for letter, with no
                                        // normalizing, so the caller must pass it as the events'
                                        // source holds it.
                                        return event.source.isGoogle() && event.source.email() == email;
                                      });
  // The removal has to finish before the save starts, or the saved cache could still contain the
  // deleted events.
  co_await std::move(removing);
  auto saving = cache->saveNow();
  co_await std::move(saving);
}

// ---- update ----

Platform::Async<Platform::GoogleApi::Event> GoogleAccountManager::updateCalendarEvent(
    std::string email, std::string calendarID, std::string eventID, std::vector<GoogleCalendarEventField> updates,
    std::string sendUpdates) {
  return onActor(updateNow(std::move(email), std::move(calendarID), std::move(eventID), std::move(updates),
                           std::move(sendUpdates)));
}

// Reads the event from Google, edits a copy and sends just the difference. The planner shows the
// change before Google answers, and a failed request puts the old copy back. Recurrence rules are
// checked first, so refused ones change nothing.
Platform::Async<Platform::GoogleApi::Event> GoogleAccountManager::updateNow(std::string email, std::string calendarID,
                                                                           std::string eventID,
                                                                           std::vector<GoogleCalendarEventField> updates,
                                                                           std::string sendUpdates) {
  eventID = ZelCore::googleEventID(email, eventID);
  // Two ids are in use from here on: Google's own in the requests, and this key for the copy in
  // "allEvents".
  const std::string key = ZelCore::googleEventKey(email, eventID);
  for (const GoogleCalendarEventField& update : updates) {
    if (const auto* lines = std::get_if<GoogleCalendarEventField::Recurrence>(&update.change)) {
      GoogleRecurrenceLines::check(lines->rules);
    }
  }
  auto authenticating = authenticate(email);
  (void)co_await std::move(authenticating);
  auto reading = fetchEventNow(email, calendarID, eventID);
  // The difference is taken against Google's present event and not the planner's copy, which may
  // be older or hold fewer fields.
  const Platform::GoogleApi::Event current = co_await std::move(reading);

  // Returns a copy of the event and not a pointer, since the list may change while the request is
  // waiting.
  const auto localNow = [&key]() -> std::optional<ZelCore::Event> {
    const auto events = Platform::Shared(SharedKeys::allEvents).value();
    if (const auto* found = events.find(key)) return *found;
    return std::nullopt;
  };
  // Must be taken before applyEventUpdates, which changes the planner's copy as well as the edited
  // event.
  const std::optional<ZelCore::Event> before = localNow();
  Platform::GoogleApi::Event edited = current;
  applyEventUpdates(edited, key, updates);
  // When just the title changed, the patch carries the title alone, so a description somebody else
  // edits in the meantime is not overwritten.
  Platform::Json patch = Platform::GoogleApi::JsonPatch::diff(current.json(), edited.json());
  // With nothing to change no request is sent, and guests get no needless notice.
  if (patch.empty()) co_return current;

  // What the planner shows right after the edit. The failure path compares with it to see whether
  // anything else touched the event since.
  const std::optional<ZelCore::Event> applied = localNow();
  std::exception_ptr failure;
  try {
    auto sending = enqueueNow(Query::eventsPatch(calendarID, eventID, std::move(patch), sendUpdates), email, 1, high,
                              updateLabel);
    co_return eventReply(co_await std::move(sending), updateLabel);
  } catch (...) {
    failure = std::current_exception();
  }
  // Google kept the event as it was: so does the planner, unless its copy changed again since.
  if (before && applied) {
    Platform::Shared(SharedKeys::allEvents).withLock([&](Platform::IdentifiedArray<ZelCore::Event>& events) {
      // Suppose the title was A, this update made it B, and a later one made it C while the
      // request waited. The event shown then differs from the applied one, so C stays; had it
      // still been B, A would return. An event removed meanwhile is not brought back.
      if (const auto* shown = events.find(key); shown && *shown == *applied) events.upsert(*before);
    });
  }
  // The caller receives the original error, cancellation included, after the planner has been
  // restored.
  std::rethrow_exception(failure);
}

// ---- conference ----

Platform::Async<Platform::GoogleApi::Event> GoogleAccountManager::addGoogleMeetConference(std::string email,
                                                                                         std::string calendarID,
                                                                                         std::string eventID,
                                                                                         std::string sendUpdates) {
  return onActor(conferenceNow(std::move(email), std::move(calendarID), std::move(eventID), std::move(sendUpdates)));
}

// Asks Google to create a Meet link for the event. It reads the whole event first, because the
// request at the end sends the full event and not a patch. The planner's copy is not changed here;
// the caller gets Google's reply.
Platform::Async<Platform::GoogleApi::Event> GoogleAccountManager::conferenceNow(std::string email, std::string calendarID,
                                                                               std::string eventID,
                                                                               std::string sendUpdates) {
  eventID = ZelCore::googleEventID(email, eventID);
  auto authenticating = authenticate(email);
  (void)co_await std::move(authenticating);
  auto reading = fetchEventNow(email, calendarID, eventID);
  Platform::GoogleApi::Event event = co_await std::move(reading);
  // An event that already has a conference link is returned without a request, so calling this
  // twice does not replace a link guests may have received.
  if (EventUtils::conferenceURL(event)) co_return event;
  // Google uses this id to tell a repeated creation request from a new one, so each call needs a
  // fresh id.
  const std::string requestID = Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
  event.setConferenceData(
      Platform::Json{{"createRequest", {{"conferenceSolutionKey", {{"type", "hangoutsMeet"}}}, {"requestId", requestID}}}});
  auto sending = enqueueNow(Query::eventsUpdate(calendarID, eventID, event, sendUpdates, 1), email, 1, high,
                            conferenceLabel);
  co_return eventReply(co_await std::move(sending), conferenceLabel);
}

// ---- move ----

Platform::Async<Platform::GoogleApi::Event> GoogleAccountManager::moveCalendarEvent(std::string email,
                                                                                   std::string sourceCalendarID,
                                                                                   std::string eventID,
                                                                                   std::string destinationCalendarID,
                                                                                   std::string sendUpdates) {
  return onActor(moveNow(std::move(email), std::move(sourceCalendarID), std::move(eventID),
                         std::move(destinationCalendarID), std::move(sendUpdates)));
}

// Checks the destination, then the event's type, then moves the event at Google and last replaces
// the planner's copy. The early checks give the caller a precise error in place of a general
// refusal by Google.
Platform::Async<Platform::GoogleApi::Event> GoogleAccountManager::moveNow(std::string email, std::string sourceCalendarID,
                                                                         std::string eventID,
                                                                         std::string destinationCalendarID,
                                                                         std::string sendUpdates) {
  eventID = ZelCore::googleEventID(email, eventID);
  auto authenticating = authenticate(email);
  (void)co_await std::move(authenticating);
  // The access role is read afresh from Google, since it may have changed since the calendars were
  // last loaded.
  auto listing = fetchCalendarListNow(email, GoogleCalendarRequestPriority::normal);
  const auto entries = co_await std::move(listing);
  const auto destination = std::ranges::find_if(
      entries, [&](const Platform::GoogleApi::CalendarListEntry& entry) { return entry.id() == destinationCalendarID; });
  if (destination == entries.end()) throw GoogleAccountError(Case::destinationCalendarNotFound);
  // A calendar that states no role is treated as read-only and refused by the next line.
  const std::string role = destination->accessRole().value_or("reader");
  // Moving adds an event to the destination, which takes write access. A role such as
  // "freeBusyReader" ends here with its own error.
  if (role != "owner" && role != "writer") throw GoogleAccountError(Case::insufficientCalendarAccess);

  // Google moves only plain events. A read that fails for another reason than the account leaves
  // the judgement to Google.
  std::optional<Platform::GoogleApi::Event> moving;
  // The optional stays empty when the read fails for a reason that does not end the move. Account
  // errors and cancellation are thrown on, because the move itself could not go ahead after them.
  try {
    auto reading = fetchEventNow(email, sourceCalendarID, eventID);
    moving = co_await std::move(reading);
  } catch (const GoogleAccountError&) {
    throw;
  } catch (const std::exception& error) {
    if (Platform::isCancellation(std::current_exception())) throw;
    logger_.info("Moving Google Calendar event {} without checking its type: {}", Platform::priv(eventID),
                 Platform::priv(std::string(error.what())));
  }
  // An event without a type passes as a plain one, and so does one that could not be read;
  // "outOfOffice", for example, is refused.
  if (moving && moving->eventType() && *moving->eventType() != "default") {
    throw GoogleAccountError(Case::invalidEventTypeForMove);
  }

  auto sending = enqueueNow(Query::eventsMove(sourceCalendarID, eventID, destinationCalendarID, sendUpdates), email, 1,
                            high, moveLabel);
  Platform::GoogleApi::Event moved = eventReply(co_await std::move(sending), moveLabel);
  // Looked up before the next lock is taken, so the calendars are not read while the events are
  // held.
  const std::string color = calendarColor(destinationCalendarID);
  Platform::Shared(SharedKeys::allEvents).withLock([&](Platform::IdentifiedArray<ZelCore::Event>& events) {
    // The old copy goes first. Should the moved event come back under the same key, the check
    // below would otherwise find the old copy and drop the new one. Both steps share one lock, so
    // the planner never sees the state between them.
    events.remove(ZelCore::googleEventKey(email, eventID));
    if (auto local = EventUtils::makeEvent(moved, destinationCalendarID, color, email)) {
      if (!events.contains(local->id)) events.append(std::move(*local));
    }
  });
  saveCacheNow();
  co_return moved;
}

}  // namespace Vorna
