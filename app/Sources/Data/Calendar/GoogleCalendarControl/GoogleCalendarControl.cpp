/*
 * Creates, updates, moves and deletes single Google events, adds a Meet conference, and reads a
 * participant's events or a series' recurrence, with the account manager doing the requests.
 * Several calls first look for a replacement handler; one that is set answers alone, before any
 * check, request or change to shared state. The calls differ in how their result reaches
 * "allEvents": a create only notes its key as pending, an update leaves it to a background sync,
 * and an added conference is put in directly. Update and move hold a failure until after the catch
 * block and pass a cancellation on unchanged.
 */
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"

#include <exception>
#include <utility>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "platform/Base/ExceptionDescription.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using Case = GoogleCalendarError::Case;

std::shared_ptr<GoogleAccountManager> controlAccountManager() { return Platform::Dependency<GoogleAccountManagerKey>{}(); }

std::string newUUIDText() { return Platform::Dependency<Platform::UUIDKey>{}()().uuidString(); }

Platform::Date controlNow() { return Platform::Dependency<Platform::DateKey>{}()(); }

// Cancels the cache's delayed save and writes "allEvents" into the cache file now.
Platform::Async<void> saveEventCacheNow() {
  auto saving = Platform::Dependency<EventCacheManagerKey>{}()->saveNow();
  co_await std::move(saving);
}

// Called on both paths where moveEvent returns false, so by then the user has been told and the
// caller needs no message of its own.
void showMoveWarning() {
  WarningHelper::showWarning(GoogleCalendarControl::moveWarningTitle, std::nullopt, WarningType::error);
}

// The stand-in for a Meet conference in previews and tests.
ZelCore::Event placeholderEvent(const std::string& eventID) {
  const Platform::Date moment = controlNow();
  // The caller's id goes into `id`, while `eventID` comes from the UUID dependency, so the two do
  // not correspond as they do on a real event.
  return ZelCore::Event(ZelCore::Event::Init{.autoDeclineMode = std::nullopt,
                                             .attendees = {},
                                             .calendarID = "",
                                             .color = "",
                                             .creator = std::nullopt,
                                             .endDate = moment,
                                             .eventID = newUUIDText(),
                                             .id = eventID,
                                             .isAllDay = false,
                                             .location = std::nullopt,
                                             .notes = "",
                                             .organizer = std::nullopt,
                                             .position = 0,
                                             .recurrence = std::nullopt,
                                             .recurringEventId = std::nullopt,
                                             .source = ZelCore::CalendarSource::googleCalendar(""),
                                             .startDate = moment,
                                             .status = ZelCore::EventStatus::confirmed,
                                             .title = "",
                                             .type = ZelCore::EventType::defaultEvent,
                                             .url = std::nullopt});
}

}  // namespace

// An empty handler means that its method takes the real path, so a caller may replace some methods
// and leave the others.
GoogleCalendarControl::GoogleCalendarControl(Handlers handlers) : handlers_(std::move(handlers)) {}

// Answers without the account manager and without touching "allEvents" or the pending creations. A
// method that gets no handler here goes on to whatever account manager the dependency supplies.
GoogleCalendarControl::Handlers GoogleCalendarControl::stubHandlers() {
  Handlers handlers;
  handlers.addEvent = [](ZelCore::Event) -> Platform::Async<std::string> { co_return newUUIDText(); };
  handlers.addGoogleMeet = [](std::string, std::string, std::string eventID,
                              std::string) -> Platform::Async<ZelCore::Event> { co_return placeholderEvent(eventID); };
  handlers.updateEvent = [](std::string, std::string, std::string, std::vector<GoogleCalendarEventField>,
                            std::string) -> Platform::Async<bool> { co_return true; };
  handlers.fetchParticipantAvailability =
      [](std::string, std::string participantEmail,
         Platform::DateInterval) -> Platform::Async<GoogleParticipantCalendarAvailability> {
    // Echoes the participant with an empty event list, which reads as someone with nothing planned
    // in the interval.
    co_return GoogleParticipantCalendarAvailability{std::move(participantEmail), {}};
  };
  return handlers;
}

// ---- create ----

Platform::Async<std::string> GoogleCalendarControl::addEvent(ZelCore::Event event) {
  // Asked before the source check, so a replaced addEvent also receives events that are not
  // Google's.
  if (handlers_.addEvent) {
    auto handling = handlers_.addEvent(std::move(event));
    co_return co_await std::move(handling);
  }
  if (!event.source.isGoogle()) throw GoogleCalendarError(Case::failedToFetchEvents);
  const std::string email = event.source.email().value_or("");
  // "none" is Google's sendUpdates value for notifying no guests; addEvent has no parameter to
  // choose otherwise.
  auto creating = controlAccountManager()->createCalendarEvent(email, event.calendarID, EventUtils::makeGoogleEvent(event),
                                                        "none");
  const Platform::GoogleApi::Event created = co_await std::move(creating);
  std::string googleID = created.id().value_or("");
  // With an empty id, each such event of the account would get the same key and overwrite the
  // others' pending entry; a UUID keeps them apart.
  if (googleID.empty()) googleID = newUUIDText();
  // The planner's key of the new event, as its copy in "allEvents" has it.
  const std::string id = ZelCore::googleEventKey(email, googleID);
  // Taken after Google has answered. applyCalendarSyncResult prunes the pending map against the
  // current time and hands the remaining ids to the step that changes "allEvents" as protected
  // ones, so the key stored here must be the one the event has there.
  const Platform::Date createdAt = controlNow();
  Platform::Shared(SharedKeys::pendingGoogleEventCreations).withLock([&](std::map<std::string, Platform::Date>& pending) {
    pending[id] = createdAt;
  });
  // This is the planner's key, not Google's bare id; editRecurringEvent passes it on to its own
  // caller.
  co_return id;
}

// ---- update ----

Platform::Async<bool> GoogleCalendarControl::updateEvent(std::string accountEmail, std::string calendarID,
                                                         std::string eventID,
                                                         std::vector<GoogleCalendarEventField> fields,
                                                         std::string sendUpdates) {
  if (handlers_.updateEvent) {
    auto handling = handlers_.updateEvent(std::move(accountEmail), std::move(calendarID), std::move(eventID),
                                          std::move(fields), std::move(sendUpdates));
    co_return co_await std::move(handling);
  }
  const auto manager = controlAccountManager();
  // Checks only that some account is connected, not that `accountEmail` is among them. A failure
  // to load the list leaves here as it is, since it lies outside the try block below.
  auto loading = manager->loadAccounts();
  if ((co_await std::move(loading)).empty()) throw GoogleCalendarError(Case::noAccountsAvailable);

  std::exception_ptr failure;
  try {
    // Only the fields are moved: the e-mail and the event id are read again by the log lines
    // below.
    auto updating = manager->updateCalendarEvent(accountEmail, calendarID, eventID, std::move(fields), sendUpdates);
    (void)co_await std::move(updating);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A cancelled update is neither logged nor turned into failedToUpdateEvent, so the caller can
    // tell it from a refused one.
    if (Platform::isCancellation(failure)) std::rethrow_exception(failure);
    logger_.error("Failed to update event {} for account {}: {}", Platform::priv(eventID), Platform::priv(accountEmail),
                  Platform::priv(Platform::describeException(failure)));
    // A rule refused before anything was sent says what the user has to change.
    try {
      // Rethrown only to sort it by type. Any other GoogleCalendarError leaves its handler
      // normally, and other exceptions end in the empty one, so both reach the general error
      // below.
      std::rethrow_exception(failure);
    } catch (const GoogleCalendarError& error) {
      if (error.errorCase() == Case::invalidRecurrenceRule) throw;
    } catch (...) {
    }
    throw GoogleCalendarError(Case::failedToUpdateEvent);
  }

  // Not awaited: `true` can be returned before Google's version has arrived in "allEvents".
  startFollowUpSync();
  logger_.info("Updated event {} for account {}", Platform::priv(eventID), Platform::priv(accountEmail));
  // Writes "allEvents" as it stands now; this method has not put the changed fields into it.
  co_await saveEventCacheNow();
  co_return true;
}

// The captured shared pointer keeps the control alive while the sync runs. It also requires the
// control to be owned by a shared_ptr, as the key's values below are; on any other control
// shared_from_this throws. Passing false keeps this sync out of the progress status.
void GoogleCalendarControl::startFollowUpSync() {
  // Brings in Google's version of what was changed; runs on its own, two updates start two.
  Platform::spawn(
      [control = shared_from_this()] { return control->syncCalendars(false, GoogleCalendarRequestPriority::userInitiated); },
      Platform::TaskPriority::userInitiated);
}

// ---- delete, move ----

Platform::Async<void> GoogleCalendarControl::deleteEvent(std::string accountEmail, std::string calendarID,
                                                         std::string eventID) {
  if (handlers_.deleteEvent) {
    auto handling = handlers_.deleteEvent(std::move(accountEmail), std::move(calendarID), std::move(eventID));
    co_await std::move(handling);
    co_return;
  }
  // Needs Google's own event id, since nothing is converted here as moveEvent does. The copy in
  // "allEvents" and in the cache is left alone, unlike in deleteRecurringEvent.
  auto deleting = controlAccountManager()->deleteCalendarEvent(std::move(accountEmail), std::move(calendarID),
                                                        std::move(eventID), "none");
  co_await std::move(deleting);
}

Platform::Async<bool> GoogleCalendarControl::moveEvent(ZelCore::Event event, std::string destinationCalendarID,
                                                       std::string sendUpdates) {
  if (!event.source.isGoogle()) {
    logger_.error("Event source is not a Google Calendar event");
    showMoveWarning();
    co_return false;
  }
  // Counts as success without a request. The source check comes first, so an event that is not
  // Google's gives false even when both calendars are equal.
  if (destinationCalendarID == event.calendarID) {
    logger_.info("Source and destination calendar are the same, no move needed");
    co_return true;
  }
  std::exception_ptr failure;
  try {
    // The event carries the planner's key, so Google's id is derived from it for the request. The
    // local event keeps its old calendarID after a successful move.
    auto moving = controlAccountManager()->moveCalendarEvent(event.source.email().value_or(""), event.calendarID,
                                                             ZelCore::googleEventID(event),
                                                      destinationCalendarID, std::move(sendUpdates));
    (void)co_await std::move(moving);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return true;
  // Thrown before the warning, so a cancelled move shows the user nothing.
  if (Platform::isCancellation(failure)) std::rethrow_exception(failure);
  logger_.error("Failed to move event {}: {}", Platform::priv(event.id), Platform::priv(Platform::describeException(failure)));
  showMoveWarning();
  co_return false;
}

// ---- conference, reads ----

Platform::Async<ZelCore::Event> GoogleCalendarControl::addGoogleMeet(std::string accountEmail, std::string calendarID,
                                                                     std::string eventID, std::string sendUpdates) {
  if (handlers_.addGoogleMeet) {
    auto handling = handlers_.addGoogleMeet(std::move(accountEmail), std::move(calendarID), std::move(eventID),
                                            std::move(sendUpdates));
    co_return co_await std::move(handling);
  }
  // The e-mail and calendar id are not moved because the conversion of Google's answer below needs
  // them.
  auto adding = controlAccountManager()->addGoogleMeetConference(accountEmail, calendarID, std::move(eventID),
                                                          std::move(sendUpdates));
  const Platform::GoogleApi::Event updated = co_await std::move(adding);
  const auto calendars = Platform::Shared(SharedKeys::allCalendars).value();
  // Points into the local `calendars`, which therefore has to outlive it; null when the calendar
  // is not listed, and the accent colour stands in.
  const auto* calendar = calendars.find(calendarID);
  const std::string color = calendar != nullptr ? calendar->color : EventUtils::accentColorHex();
  auto event = EventUtils::makeEvent(updated, calendarID, color, accountEmail);
  // Google has already accepted the conference here; only its answer could not be turned into an
  // event, and "allEvents" stays as it was.
  if (!event) throw GoogleCalendarError(Case::failedToUpdateEvent);
  // An upsert also adds the event if "allEvents" does not hold it yet. It has to come before the
  // save, which writes that list.
  Platform::Shared(SharedKeys::allEvents).withLock([&event](Platform::IdentifiedArray<ZelCore::Event>& events) {
    events.upsert(*event);
  });
  co_await saveEventCacheNow();
  co_return std::move(*event);
}

Platform::Async<GoogleParticipantCalendarAvailability> GoogleCalendarControl::fetchParticipantAvailability(
    std::string accountEmail, std::string participantEmail, Platform::DateInterval interval) {
  if (handlers_.fetchParticipantAvailability) {
    auto handling =
        handlers_.fetchParticipantAvailability(std::move(accountEmail), std::move(participantEmail), interval);
    co_return co_await std::move(handling);
  }
  // `participantEmail` is kept, not moved, since the result names the participant with it. A
  // failed fetch goes to the caller, so it is not mistaken for an empty calendar.
  auto fetching = controlAccountManager()->fetchParticipantCalendarEvents(
      std::move(accountEmail), participantEmail, CalendarFetchRange::customRange(interval.start, interval.end()),
      GoogleCalendarRequestPriority::high);
  std::vector<ZelCore::Event> events = co_await std::move(fetching);
  co_return GoogleParticipantCalendarAvailability{std::move(participantEmail), std::move(events)};
}

Platform::Async<GoogleSeriesDetails> GoogleCalendarControl::fetchSeriesRecurrence(std::string accountEmail,
                                                                                 std::string calendarID,
                                                                                 std::string eventID) {
  auto fetching = controlAccountManager()->fetchCalendarEvent(accountEmail, calendarID, std::move(eventID));
  const Platform::GoogleApi::Event series = co_await std::move(fetching);
  // Converted only to get the dates read the way other events' are; the accent colour is a filler
  // that does not reach the result.
  const auto read = EventUtils::makeEvent(series, calendarID, EventUtils::accentColorHex(), accountEmail);
  if (!read) throw GoogleCalendarError(Case::failedToFetchEvents);
  GoogleSeriesDetails details{series.recurrence(), read->startDate, read->endDate};
  // An empty list becomes no value, so callers have a single form of "does not repeat" to test
  // for.
  if (details.recurrence && details.recurrence->empty()) details.recurrence.reset();
  co_return details;
}

GoogleCalendarControlKey::Value GoogleCalendarControlKey::liveValue() {
  // Built on first use and then shared by all callers; C++ makes this initialisation happen once
  // even with several threads.
  static const auto shared = std::make_shared<GoogleCalendarControl>();
  return shared;
}

GoogleCalendarControlKey::Value GoogleCalendarControlKey::testValue() {
  // A new control on each call, so tests do not share one, and previews get theirs the same way.
  return std::make_shared<GoogleCalendarControl>(GoogleCalendarControl::stubHandlers());
}
GoogleCalendarControlKey::Value GoogleCalendarControlKey::previewValue() { return testValue(); }

}  // namespace Vorna
