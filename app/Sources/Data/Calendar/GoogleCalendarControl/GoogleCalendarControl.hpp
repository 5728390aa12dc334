#pragma once

// The one service through which the program changes and reads single Google Calendar events, and
// the operations on one occurrence of a repeating event. It owns no data: every request goes
// through the account manager (`googleAccountManager`, resolved at each use), which finds the
// account, refreshes its token and queues the request. Reached through the key
// `googleCalendarControl`; always held by a shared_ptr.
//
// The operations the screens call are virtual, so that their tests put a recording control under
// the key. Five operations can also be replaced by handlers given at construction; an operation with a handler
// returns what the handler gives and does nothing else. The key's test and preview values install
// handlers that send nothing. The handlers never change afterwards, so a control may be used from
// any number of tasks at once; each handler must be callable from any thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControlKey.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarEventField.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestPriority.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleParticipantCalendarAvailability.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleSeriesDetails.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/RecurringEventDeletionScope.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleCalendarIncrementalSyncResult.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/DateInterval.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Log/LoggerFwd.hpp"

namespace Vorna {

struct GoogleCalendarIncrementalSyncOutcome;

class GoogleCalendarControl : public std::enable_shared_from_this<GoogleCalendarControl> {
 public:
  using AddEventHandler = std::function<Platform::Async<std::string>(ZelCore::Event event)>;
  using AddGoogleMeetHandler = std::function<Platform::Async<ZelCore::Event>(
      std::string accountEmail, std::string calendarID, std::string eventID, std::string sendUpdates)>;
  using DeleteEventHandler =
      std::function<Platform::Async<void>(std::string accountEmail, std::string calendarID, std::string eventID)>;
  using FetchParticipantAvailabilityHandler = std::function<Platform::Async<GoogleParticipantCalendarAvailability>(
      std::string accountEmail, std::string participantEmail, Platform::DateInterval interval)>;
  using UpdateEventHandler = std::function<Platform::Async<bool>(
      std::string accountEmail, std::string calendarID, std::string eventID,
      std::vector<GoogleCalendarEventField> fields, std::string sendUpdates)>;

  // Each one empty means the operation does its own work.
  struct Handlers {
    AddEventHandler addEvent;
    AddGoogleMeetHandler addGoogleMeet;
    DeleteEventHandler deleteEvent;
    FetchParticipantAvailabilityHandler fetchParticipantAvailability;
    UpdateEventHandler updateEvent;
  };

  static constexpr std::string_view moveWarningTitle = "Error moving event";

  explicit GoogleCalendarControl(Handlers handlers = {});
  virtual ~GoogleCalendarControl() = default;
  GoogleCalendarControl(const GoogleCalendarControl&) = delete;
  GoogleCalendarControl& operator=(const GoogleCalendarControl&) = delete;

  // The handlers of the test and preview values: a new random id for a creation, a placeholder
  // event for a Meet conference, true for an update, no events for availability; deletions go to
  // the account manager (whose own test value then applies).
  static Handlers stubHandlers();

  // Creates the event in its Google calendar (sendUpdates "none") and records its key (Google's
  // id, or a new random one when Google gave none, scoped by the account: ZelCore::googleEventKey)
  // in "pendingGoogleEventCreations" with the time now; returns that key. Throws GoogleCalendarError failedToFetchEvents for an event of another
  // provider, before any request; the account manager's errors pass on unchanged.
  [[nodiscard]] virtual Platform::Async<std::string> addEvent(ZelCore::Event event);
  // Applies the changes to the event `eventID` (the Event's `id`) of the account's calendar;
  // `sendUpdates` says whom Google tells ("none", "all", "externalOnly"). Then starts a background
  // sync at priority userInitiated, saves the event cache at once and returns true. Throws
  // noAccountsAvailable while no account is connected (nothing sent), invalidRecurrenceRule for a
  // repeat rule Google must not be sent, and failedToUpdateEvent (logged) for any other failure.
  [[nodiscard]] virtual Platform::Async<bool> updateEvent(std::string accountEmail, std::string calendarID,
                                                  std::string eventID, std::vector<GoogleCalendarEventField> fields,
                                                  std::string sendUpdates);
  // Deletes the event on Google and its local copies (sendUpdates "none").
  [[nodiscard]] virtual Platform::Async<void> deleteEvent(std::string accountEmail, std::string calendarID,
                                                  std::string eventID);
  // Moves a Google event to another calendar of its account. Never throws: a failure (an event of
  // another provider, or one the account manager could not move) is logged and shown as the
  // warning "Error moving event", and false returned. An event already in that calendar sends
  // nothing and gives true.
  [[nodiscard]] virtual Platform::Async<bool> moveEvent(ZelCore::Event event, std::string destinationCalendarID,
                                                std::string sendUpdates);
  // Asks Google for a Meet conference on the event and puts the changed event into "allEvents"
  // (its calendar's colour) and the cache. Throws failedToUpdateEvent when Google's event does not
  // read as one.
  [[nodiscard]] virtual Platform::Async<ZelCore::Event> addGoogleMeet(std::string accountEmail, std::string calendarID,
                                                              std::string eventID, std::string sendUpdates);
  // Another person's events from the start of the interval's first day to the start of the day
  // that holds its end, at priority high.
  [[nodiscard]] Platform::Async<GoogleParticipantCalendarAvailability> fetchParticipantAvailability(
      std::string accountEmail, std::string participantEmail, Platform::DateInterval interval);
  // A series' recurrence lines as Google keeps them (none, never an empty list, when it does not
  // repeat) and its own start and end. Throws failedToFetchEvents when its bounds do not read.
  [[nodiscard]] virtual Platform::Async<GoogleSeriesDetails> fetchSeriesRecurrence(std::string accountEmail,
                                                                           std::string calendarID,
                                                                           std::string eventID);

  // -- one occurrence of a repeating event

  // Deletes the occurrence, its whole series, or it and every later one: the series is first cut
  // to end before the occurrence (a failed cut throws and deletes nothing), then the occurrence is
  // deleted. "allEvents" and the cache follow only what Google did. Throws failedToDeleteEvent for
  // an event of another provider before any request, invalidRecurrenceRule for a cut Google must
  // not be sent; the account manager's errors pass on unchanged.
  [[nodiscard]] virtual Platform::Async<void> deleteRecurringEvent(ZelCore::Event occurrence,
                                                           RecurringEventDeletionScope scope,
                                                           std::string sendUpdates);
  // Applies an edit to the occurrence and every later one: cuts the series before the occurrence
  // and creates the edited copy as a new series (its own lines, else the series' old ones) with
  // addEvent. When the creation fails the series gets its old lines back and the creation's error
  // is thrown. Returns the new event's id.
  [[nodiscard]] virtual Platform::Async<std::string> editRecurringEvent(ZelCore::Event occurrence, ZelCore::Event edited,
                                                                std::string accountEmail, std::string sendUpdates);

  // Syncs every connected account's calendars into "allEvents" and the event cache, one account
  // after another, every request at `priority`; never fails or warns, logs each failure, and with
  // no account connected returns at once. With `reportsProgress` it first counts each account's
  // calendars and shows the run in "googleCalendarSyncStatus" until 2 s after its end. (Defined
  // with the Google sync.)
  [[nodiscard]] virtual Platform::Async<void> syncCalendars(bool reportsProgress, GoogleCalendarRequestPriority priority);

  // The Google sync
  // Brings the fetched changes of the calendar `calendarID` of the account `email` into the event
  // cache file (one write), then into "allEvents": its cancelled events and every instance of its
  // cancelled series leave both (the same ids in another calendar or account stay), except in
  // "allEvents" the instances this program created less than 120 s ago; the changed events are
  // merged in by occurrence. Prunes "pendingGoogleEventCreations" on the way. An empty result
  // changes nothing. A cache write that fails throws, "allEvents" left as it was.
  [[nodiscard]] Platform::Async<void> applyCalendarSyncResult(GoogleCalendarIncrementalSyncResult result,
                                                              std::string calendarID, std::string email);
  // Takes every event of that Google calendar of that account out of "allEvents" and the cache,
  // by id, before its full listing is applied; the same invitation in another calendar or account
  // stays.
  [[nodiscard]] Platform::Async<void> purgeCalendarEvents(std::string calendarID, std::string email);

 private:
  [[nodiscard]] Platform::Async<void> deleteThisAndFollowing(ZelCore::Event occurrence, std::string accountEmail,
                                                             std::string sendUpdates);
  void startFollowUpSync();
  // Applies one calendar's outcome of a sync and then stores its token; a failure other than a
  // cancellation is logged and stores nothing.
  [[nodiscard]] Platform::Async<void> applyOutcome(std::string calendarID, std::string email,
                                                   GoogleCalendarIncrementalSyncOutcome outcome);

  const Handlers handlers_;
  Platform::Logger logger_{"GoogleCalendarControl"};
};

}  // namespace Vorna
