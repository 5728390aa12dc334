// The event reminders: one pending notification per default reminder time for each upcoming
// event, reconciled with what the notification centre already holds.

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <map>
#include <unordered_set>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "core/Sources/Models/EventIdentity.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

namespace {

using Requests = std::vector<Platform::NotificationRequest>;

// Within this many seconds two fire dates count as the same.
constexpr double sameMoment = 60;
// Events starting later than this get their reminders from a later run.
constexpr int horizonDays = 7;

// One pending event reminder.
struct PendingEventNotification {
  std::string identifier;
  std::string eventID;
  Platform::Date fireDate;
};

// A number as a reminder's identifier writes it: a whole number keeps one decimal ("1800.0"),
// anything else its shortest form ("0.5", "1e+20").
std::string doubleText(double value) {
  // The size limit keeps huge whole numbers from being written out digit by digit; infinities and
  // NaN also take the second form. The text is part of custom reminders' identifiers, so with
  // another format the pending ones would no longer match and would be replaced.
  if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 1e16) return fmt::format("{:.1f}", value);
  return fmt::format("{}", value);
}

// The pointer leads into the request's own data and is valid only while that request lives
// unchanged. Null means the key is absent or the user info is not an object; a key holding a JSON
// null still gives a pointer.
const Platform::Json* userInfoValue(const Platform::NotificationRequest& request, const char* key) {
  const auto& info = request.content.userInfo;
  if (!info.is_object()) return nullptr;
  const auto found = info.find(key);
  return found == info.end() ? nullptr : &*found;
}

std::optional<std::string> userInfoEventID(const Platform::NotificationRequest& request) {
  // An ID that is not a string counts as missing, which spares the callers a conversion error.
  const auto* value = userInfoValue(request, "eventID");
  return value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt;
}

// Either sign is enough: the flag set to true, or the identifier's prefix.
bool isNudge(const Platform::NotificationRequest& request) {
  const auto* flag = userInfoValue(request, "aiEventNudge");
  return (flag && flag->is_boolean() && flag->get<bool>()) || request.identifier.starts_with("ai-event-nudge-");
}

// When a calendar trigger next fires; none for other triggers and for moments that have passed.
std::optional<Platform::Date> nextFireDate(const Platform::NotificationRequest& request, Platform::Date now,
                                           const Platform::Calendar& calendar) {
  if (!request.trigger) return std::nullopt;
  const auto* trigger = std::get_if<Platform::CalendarNotificationTrigger>(&*request.trigger);
  return trigger ? trigger->nextTriggerDate(now, calendar) : std::nullopt;
}

// Indexes the snapshot's event reminders by identifier, so that scheduling can look up each wanted
// one directly. Nudges are left out because they are judged separately, and so are requests with
// no event or no coming fire date.
std::map<std::string, PendingEventNotification> pendingEventReminders(const Requests& requests,
                                                                      const std::set<std::string>& known,
                                                                      Platform::Date now,
                                                                      const Platform::Calendar& calendar) {
  std::map<std::string, PendingEventNotification> pending;
  for (const auto& request : requests) {
    if (isNudge(request) || request.identifier.starts_with("ai-")) continue;
    const auto eventID = CalendarManager::reminderEventID(request, known);
    const auto fire = nextFireDate(request, now, calendar);
    if (eventID && fire) pending[request.identifier] = {request.identifier, *eventID, *fire};
  }
  return pending;
}

// A cancelled event is inactive, and so is one the user declined. The first attendee marked as the
// user decides; without such an attendee the event stays active.
bool isActive(const ZelCore::Event& event) {
  if (event.status == ZelCore::EventStatus::cancelled) return false;
  const auto self = std::find_if(event.attendees.begin(), event.attendees.end(),
                                 [](const ZelCore::Participant& attendee) { return attendee.isSelf(); });
  return self == event.attendees.end() || self->status != ZelCore::ResponseStatus::declined;
}

// Tells whether a nudge already fires at the moment a reminder of this type would. The tolerance
// is strict: for a wanted time of 9:50:00, a nudge at 9:50:59 matches and one at 9:51:00 does not.
bool hasMatchingNudge(const ZelCore::Event& event, const std::optional<EventNotificationType>& type,
                      const Requests& requests, Platform::Date now, const Platform::Calendar& calendar) {
  if (!type) return false;
  const Platform::Date wanted = event.startDate.addingTimeInterval(-type->secondsBeforeStart());
  return std::any_of(requests.begin(), requests.end(), [&](const Platform::NotificationRequest& request) {
    // A nudge without an event ID compares unequal here and so matches no event.
    if (!isNudge(request) || userInfoEventID(request) != event.eventID) return false;
    const auto fire = nextFireDate(request, now, calendar);
    return fire && std::abs(fire->timeIntervalSince(wanted)) < sameMoment;
  });
}

std::string body(const ZelCore::Event& event, const EventNotificationType& type) {
  switch (type.kind) {
    case EventNotificationType::Kind::fiveMinutesBefore:
      return Platform::localized("Starting in 5 minutes");
    case EventNotificationType::Kind::tenMinutesBefore:
      return Platform::localized("Starting in 10 minutes");
    case EventNotificationType::Kind::fifteenMinutesBefore:
      return Platform::localized("Starting in 15 minutes");
    case EventNotificationType::Kind::startOfEvent:
    case EventNotificationType::Kind::custom:
      break;
  }
  // Reminders at the start and at custom times show the event's start time instead of a countdown.
  return ZelCore::timeString(event.startDate, Platform::Calendar::autoupdatingCurrent());
}

Platform::NotificationRequest reminderRequest(const ZelCore::Event& event, const EventNotificationType& type) {
  Platform::NotificationRequest request;
  // The identifier comes from the same function that later looks for the pending reminder; the two
  // must agree or each run would replace it.
  request.identifier = CalendarManager::notificationIdentifierSuffix(event.eventID, type);
  request.content.title = event.title;
  request.content.body = body(event, type);
  request.content.sound = Platform::NotificationSound::defaultSound();
  request.content.badge = 1;
  request.content.interruptionLevel = Platform::NotificationInterruptionLevel::timeSensitive;
  // With the ID stored here, reminderEventID need not take the identifier apart.
  request.content.userInfo = Platform::Json{{"eventID", event.eventID}};
  request.trigger = Platform::CalendarNotificationTrigger::matching(
      event.startDate.addingTimeInterval(-type.secondsBeforeStart()), Platform::Calendar::current());
  return request;
}

// "allEvents" and, behind it, the cached events of other occurrences starting in [from, to]: an
// event the shared list's cap dropped keeps its reminders.
Platform::Async<std::vector<ZelCore::Event>> remindedEvents(Platform::Date from, Platform::Date to) {
  std::vector<ZelCore::Event> events = Platform::Shared{SharedKeys::allEvents}.value().elements();
  auto reading = Platform::Dependency<EventCacheManagerKey>{}()->loadCachedEvents();
  const auto cached = co_await std::move(reading);
  std::unordered_set<ZelCore::EventIdentity> held;
  // The shared list is registered first, so its version of an occurrence wins over the cached one.
  for (const auto& event : events) held.insert(ZelCore::identity(event));
  for (const auto& event : cached) {
    // The insertion stands last in the condition, so only cached events inside the window are
    // registered, and a second cached copy of the same occurrence is skipped. Both ends of the
    // window are included.
    if (event.startDate >= from && event.startDate <= to && held.insert(ZelCore::identity(event)).second) {
      events.push_back(event);
    }
  }
  co_return events;
}

}  // namespace

// Gives each reminder a stable identifier made of the event ID and the reminder time: for "abc"
// the start gives "abc", ten minutes before gives "abc-10min" and a custom 1800 s gives
// "abc-custom-1800.0". reminderEventID undoes these forms, so a new suffix has to be added there
// too.
std::string CalendarManager::notificationIdentifierSuffix(std::string_view eventID, const EventNotificationType& type) {
  switch (type.kind) {
    case EventNotificationType::Kind::startOfEvent:
      return std::string(eventID);
    case EventNotificationType::Kind::fiveMinutesBefore:
      return fmt::format("{}-5min", eventID);
    case EventNotificationType::Kind::tenMinutesBefore:
      return fmt::format("{}-10min", eventID);
    case EventNotificationType::Kind::fifteenMinutesBefore:
      return fmt::format("{}-15min", eventID);
    case EventNotificationType::Kind::custom:
      break;
  }
  return fmt::format("{}-custom-{}", eventID, doubleText(type.customSeconds));
}

// Finds the event a request belongs to, from its user info or else from its identifier. None means
// the request is not recognised as an event's, and the cleanup by event leaves it alone.
std::optional<std::string> CalendarManager::reminderEventID(const Platform::NotificationRequest& request,
                                                            const std::set<std::string>& knownEventIDs) {
  // Task reminders are ruled out by the key's presence alone, whatever its value.
  if (userInfoValue(request, "taskID")) return std::nullopt;
  if (auto eventID = userInfoEventID(request)) return eventID;
  const std::string& identifier = request.identifier;
  // Whole known IDs are tried before suffixes are cut, so an event whose own ID ends in "-5min" is
  // not mistaken for a reminder of a shorter one.
  if (knownEventIDs.contains(identifier)) return identifier;
  if (identifier.ends_with("-5min")) return identifier.substr(0, identifier.size() - 5);
  // Both suffixes are six characters long, so "abc-10min" gives "abc".
  if (identifier.ends_with("-10min") || identifier.ends_with("-15min")) return identifier.substr(0, identifier.size() - 6);
  if (const auto custom = identifier.find("-custom-"); custom != std::string::npos) return identifier.substr(0, custom);
  return std::nullopt;
}

// Compares the wanted reminders with one snapshot of the pending requests and changes only what
// differs, so a repeated run with the same input leaves matching reminders in place. The snapshot
// is not read again after removals. Nothing suspends after the events are loaded.
Platform::Async<void> CalendarManager::scheduleEventsNotifications() {
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  const auto calendar = Platform::Calendar::current();
  // If the calendar cannot add the days, the horizon shrinks to the present moment.
  const Platform::Date horizon =
      calendar.dateByAdding(Platform::Calendar::Component::day, horizonDays, now).value_or(now);

  // 1. One snapshot of the inputs.
  auto reading = remindedEvents(now, horizon);
  const std::vector<ZelCore::Event> events = co_await std::move(reading);
  const std::vector<EventNotificationType> defaults = Platform::Shared{SharedKeys::defaultEventNotifications}.value();
  const auto scheduler = Platform::Dependency<TaskReminderSchedulerKey>{}();
  const Requests requests = scheduler->pendingRequests();
  const auto remove = [&scheduler](const std::string& identifier) { scheduler->removePending({identifier}); };

  std::set<std::string> known;
  std::set<std::string> active;
  for (const auto& event : events) {
    known.insert(event.eventID);
    // Occurrences can share an event ID; one active occurrence is enough to keep the ID active.
    if (isActive(event)) active.insert(event.eventID);
  }

  // 2. Reminders (and nudges) of cancelled, declined and vanished events.
  for (const auto& request : requests) {
    // An event missing from both the shared list and the cached window is not active either, so
    // its requests go as well.
    const auto eventID = reminderEventID(request, known);
    if (eventID && !active.contains(*eventID)) remove(request.identifier);
  }

  // 3. Nudges whose event moved away from the first reminder time.
  if (!defaults.empty()) {
    // Nudges are measured against the first default because that is the reminder they replace in
    // step 4. With a first default of 600 s, an event moved from 10:00 to 11:00 wants 10:50; its
    // nudge at 9:50 is 3600 s off and is removed.
    const double reference = defaults.front().secondsBeforeStart();
    for (const auto& request : requests) {
      const auto eventID = isNudge(request) ? userInfoEventID(request) : std::nullopt;
      if (!eventID) continue;
      const auto event = std::find_if(events.begin(), events.end(),
                                      [&](const ZelCore::Event& candidate) { return candidate.eventID == *eventID; });
      const auto fire = nextFireDate(request, now, calendar);
      if (event == events.end() || !fire) continue;
      if (std::abs(fire->timeIntervalSince(event->startDate.addingTimeInterval(-reference))) >= sameMoment) {
        remove(request.identifier);
      }
    }
  }

  // 4. The wanted reminders.
  const auto pending = pendingEventReminders(requests, known, now, calendar);
  // Events of hidden calendars remain known but are never wanted, so step 5 withdraws their
  // pending reminders.
  const auto visible = EventUtils::visibleCalendarIDs();
  // These pointers lead into the constant event list above, which must stay unchanged while they
  // are used.
  std::vector<const ZelCore::Event*> upcoming;
  for (const auto& event : events) {
    if (visible.contains(event.calendarID) && event.startDate >= now && event.startDate <= horizon) {
      upcoming.push_back(&event);
    }
  }
  // The occurrences of a local series share their provider id and so their reminders: the next
  // occurrence holds them (the next run moves them on), not whichever the list names last.
  std::stable_sort(upcoming.begin(), upcoming.end(),
                   [](const ZelCore::Event* a, const ZelCore::Event* b) { return a->startDate < b->startDate; });
  // The first set holds event IDs already served, the second the identifiers that step 5 must
  // keep.
  std::set<std::string> reminded;
  std::set<std::string> wanted;
  for (const ZelCore::Event* event : upcoming) {
    if (event->isAllDay || !isActive(*event) || defaults.empty()) continue;
    // An ID is claimed only after the checks above, so a declined or all-day occurrence does not
    // take the reminders from the next suitable one.
    if (!reminded.insert(event->eventID).second) continue;
    const bool covered = hasMatchingNudge(*event, defaults.front(), requests, now, calendar);
    for (const auto& type : defaults) {
      // The nudge stands in for the first default. Since the identifier is not marked wanted, an
      // ordinary reminder still pending for it is removed in step 5.
      if (covered && type == defaults.front()) continue;
      const std::string identifier = notificationIdentifierSuffix(event->eventID, type);
      // Marked before the comparison below, or step 5 would remove the very reminder that is found
      // to be right.
      wanted.insert(identifier);
      const Platform::Date fire = event->startDate.addingTimeInterval(-type.secondsBeforeStart());
      const auto existing = pending.find(identifier);
      // A pending 9:50:00 against a wanted 9:50:30 stays; a difference of 60 s or more replaces
      // it.
      if (existing != pending.end() && std::abs(existing->second.fireDate.timeIntervalSince(fire)) < sameMoment) continue;
      // The old request goes before the new one is added, because both carry the same identifier
      // and a later removal would take the new one.
      if (existing != pending.end()) remove(identifier);
      scheduler->add(reminderRequest(*event, type));
    }
  }
  // 5. Reminders of known events that are no longer wanted.
  for (const auto& [identifier, reminder] : pending) {
    // With no default reminders nothing is wanted, so this clears the pending reminders of every
    // known event. Those of unknown events already went in step 2.
    if (!wanted.contains(identifier) && known.contains(reminder.eventID)) remove(identifier);
  }
}

}  // namespace Vorna
