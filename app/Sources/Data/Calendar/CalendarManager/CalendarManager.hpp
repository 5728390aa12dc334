#pragma once

// The provider-neutral front of the calendar code: loading the events of a window, starting and
// showing the draft event, changing an event in whichever provider holds it, keeping "allEvents"
// bounded and the event reminders in step. No state of its own: static operations over the shared
// keys and the services reached through their dependency keys (`appleCalendarControl`,
// `googleCalendarControl`, `eventCacheManager`, `calendarHydrationCoordinator`,
// `taskReminderScheduler` for the notification centre).

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarEventField.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestPriority.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"
#include "app/Sources/Data/Models/EventNotificationType.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/CalendarStore/CalendarSpan.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Notifications/NotificationRequest.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

class CalendarManager {
 public:
  // The most events "allEvents" keeps.
  static constexpr std::size_t maxSharedEvents = 10'980;
  // How soon the same window is filled from the cache again.
  static constexpr double hydrationMinimumInterval = 5.0;
  static constexpr std::string_view noCalendarWarning = "Please select a default calendar first";

  // -- windows

  // Starts loading the window and returns at once: "allEvents" is filled from the event cache (at
  // most once per window within 5 s) while the local calendars read the window (Google events
  // arrive through the Google sync).
  static void fetchEvents(CalendarFetchRange range, GoogleCalendarRequestPriority priority);

  // Caps "allEvents" at maxSharedEvents: the events whose starts lie farthest from the earlier of
  // the displayed dates go (at equal distance the later start goes first); the others keep their
  // order. The cache file is not touched.
  static void trimEvents();

  // -- the draft

  // The calendar new events go to: the default one when it exists and takes changes, else the
  // first calendar in the list that does; none when no calendar takes changes.
  static std::optional<ZelCore::UserCalendar> writableCalendar(
      const std::optional<std::string>& defaultCalendarID,
      const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars);
  // Makes a new draft event from `start` to `end` in the calendar new events go to, with the given
  // people (else those picked in the planner toolbar) as attendees, and selects it. Without a
  // calendar that takes events, warns "Please select a default calendar first" and changes nothing.
  [[nodiscard]] static Platform::Async<void> createEvent(std::optional<std::vector<GooglePersonSuggestion>> people,
                                                         Platform::Date start, Platform::Date end);
  // Makes the event the draft and selects it when its calendar is known; otherwise warns as above.
  [[nodiscard]] static Platform::Async<void> saveDraftEvent(ZelCore::Event event);

  // -- changes

  // Applies the changes to the event, as it stands in "allEvents", through its provider: the
  // provider, calendar, provider id and occurrence are the event's own. Changes a provider cannot
  // make are dropped. A local event's changes cover `span` and are written to the cache at once; a
  // Google event takes only `thisEvent` (std::invalid_argument otherwise, before any request). The
  // provider's error reaches the caller.
  [[nodiscard]] static Platform::Async<bool> updateEvent(const ZelCore::Event& event,
                                                         std::vector<CalendarEventField> fields,
                                                         Platform::CalendarSpan span = Platform::CalendarSpan::thisEvent);

  // Withdraws the event's pending assistant nudges, then deletes this one occurrence at its provider: a local event's occurrence on the day it starts
  // (a series keeps its other occurrences). An occurrence the store no longer has is logged; a
  // failure is logged and shown as "Error deleting event.", and the event stays.
  [[nodiscard]] static Platform::Async<void> deleteSingleEvent(ZelCore::Event event);

  // -- reminders

  // The identifier of the event's reminder of that kind: the provider event id, followed by
  // "-5min", "-10min", "-15min" or "-custom-<seconds as a double>" (nothing for the start).
  static std::string notificationIdentifierSuffix(std::string_view eventID, const EventNotificationType& type);
  // The event a pending request reminds of: none for a task's reminder; the "eventID" of its user
  // info; the identifier when it is a known event id; else the identifier without a reminder suffix.
  static std::optional<std::string> reminderEventID(const Platform::NotificationRequest& request,
                                                    const std::set<std::string>& knownEventIDs);
  // Brings the pending event reminders in step with the default reminder times: every timed event
  // of a shown calendar starting in the next seven days that is neither cancelled nor declined has
  // one reminder per default time (an assistant nudge at the first time stands in for it). The
  // events are "allEvents" and the cached events starting in that span. Reminders of cancelled,
  // declined and vanished events go, and so do nudges whose event moved. Other notifications are
  // left alone. Never fails.
  [[nodiscard]] static Platform::Async<void> scheduleEventsNotifications();
};

}  // namespace Vorna
