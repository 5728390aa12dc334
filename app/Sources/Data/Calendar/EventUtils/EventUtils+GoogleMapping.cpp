/*
 * Translates events between Google's calendar model and the app's own. Inwards,
 * makeEventForCalendar picks a colour and hands over to makeEvent, which resolves the dates first
 * and gives nothing when they cannot be read. Outwards, makeGoogleEvent writes days or instants
 * depending on the event's type. Plain dates become instants through allDayAnchor and turn back
 * into dates through allDayDate, so the two directions must keep using that pair. The palette, the
 * accent colour and the user's time zone are read at each call.
 */
#include <cmath>
#include <map>
#include <utility>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Crypto/Sha256.hpp"
#include "platform/GoogleApi/CalendarListEntry.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/GoogleApi/Event.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::EventUtils {

namespace {

using Platform::GoogleApi::EventAttendee;
using Platform::GoogleApi::EventDateTime;
using ZelCore::EventType;

constexpr double secondsInADay = 86400;

// The resolved dates of one Google event.
struct EventDatesInfo {
  bool isAllDay = false;
  Platform::Date startDate;
  Platform::Date endDate;
};

// The zone the event's wall times are read in: its start's zone, else its end's, else the user's.
Platform::TimeZone eventZone(const Platform::GoogleApi::Event& event) {
  for (const auto& bound : {event.start(), event.end()}) {
    if (!bound) continue;
    if (const auto name = bound->timeZone()) {
      // A zone name the platform does not know counts as none, and the search goes on to the next
      // bound.
      if (auto zone = Platform::TimeZone::fromIdentifier(*name)) return *zone;
    }
  }
  return Platform::TimeZone::current();
}

// A part the calendar does not give counts as zero. Nanoseconds are included, so an instant just
// after midnight does not pass.
bool isOnMidnight(const Platform::Calendar& calendar, Platform::Date date) {
  using Part = Platform::Calendar::Component;
  const auto parts =
      calendar.dateComponents(Platform::Calendar::Components{Part::hour, Part::minute, Part::second, Part::nanosecond}, date);
  return parts.hour.value_or(0) == 0 && parts.minute.value_or(0) == 0 && parts.second.value_or(0) == 0 &&
         parts.nanosecond.value_or(0) == 0;
}

// Out-of-office and focus-time blocks that run from a midnight to a midnight whole days later
// are shown as all-day events, though Google keeps them timed.
bool coversWholeDays(const Platform::GoogleApi::Event& event, Platform::Date start, Platform::Date end) {
  const auto type = event.eventType();
  if (!type || (*type != "outOfOffice" && *type != "focusTime")) return false;
  if (!(end > start)) return false;
  // Midnight is judged in the event's own zone, because a block from midnight to midnight there
  // may start at another hour for the user.
  const Platform::Calendar calendar(eventZone(event), Platform::Locale::enUSPOSIX());
  if (!isOnMidnight(calendar, start) || !isOnMidnight(calendar, end)) return false;
  const double days = end.timeIntervalSince(start) / secondsInADay;
  // 172800 seconds give exactly 2 days. The tolerance of 0.0001 day, about 8.6 seconds, absorbs
  // rounding in the division; a span that rounds to 0 days is refused.
  const double whole = std::round(days);
  return whole >= 1 && std::abs(days - whole) < 0.0001;
}

// Both bounds must be of one kind: two instants or two plain dates. A missing bound, or an instant
// paired with a date, gives none, and makeEvent then makes no event.
std::optional<EventDatesInfo> resolveDates(const Platform::GoogleApi::Event& event) {
  const auto start = event.start();
  const auto end = event.end();
  if (!start || !end) return std::nullopt;
  const auto startInstant = start->dateTime();
  const auto endInstant = end->dateTime();
  if (startInstant && endInstant) {
    // Even when the block is shown as all-day, its real instants are kept and not replaced by
    // anchors. makeGoogleEvent relies on this when it writes such a block back as timed.
    return EventDatesInfo{.isAllDay = coversWholeDays(event, *startInstant, *endInstant),
                          .startDate = *startInstant,
                          .endDate = *endInstant};
  }
  const auto startDay = start->date();
  const auto endDay = end->date();
  if (startDay && endDay) {
    return EventDatesInfo{.isAllDay = true, .startDate = allDayAnchor(*startDay), .endDate = allDayAnchor(*endDay)};
  }
  return std::nullopt;
}

// `accountEmail` must already be normalised, as only the attendee's address is normalised here;
// makeEvent sees to that.
ZelCore::Participant participantOf(const EventAttendee& person, const std::string& accountEmail) {
  const std::string email = person.email().value_or("");
  // Google's own mark is enough, but a matching address counts too, so the user is still
  // recognised when the mark is missing.
  const bool isSelf = person.self().value_or(false) || ZelCore::normalizedEmail(email) == accountEmail;
  return ZelCore::Participant(std::nullopt, person.comment(), person.displayName().value_or(""), email, isSelf,
                              ZelCore::responseStatusFromGoogleStatus(person.responseStatus()));
}

std::optional<ZelCore::Participant> organizerOf(const Platform::GoogleApi::Event& event) {
  const auto organizer = event.organizer();
  if (!organizer) return std::nullopt;
  // An organizer without a name is kept as "Unknown". No answer to the invitation is read for an
  // organizer, so the status is `none`.
  return ZelCore::Participant(std::nullopt, std::nullopt, organizer->displayName().value_or("Unknown"),
                              organizer->email().value_or(""), organizer->self().value_or(false),
                              ZelCore::ResponseStatus::none);
}

// None means that the event has no such setting: its type is another one, or its properties are
// missing. Properties that are there but lack a readable mode, or hold an unfamiliar one, give
// `declineNone`.
std::optional<ZelCore::EventAutoDeclineMode> autoDeclineModeOf(const Platform::GoogleApi::Event& event) {
  const auto type = event.eventType();
  if (!type) return std::nullopt;
  const Platform::Json* properties = nullptr;
  if (*type == "outOfOffice") {
    properties = event.outOfOfficeProperties();
  } else if (*type == "focusTime") {
    properties = event.focusTimeProperties();
  } else {
    return std::nullopt;
  }
  if (properties == nullptr || !properties->is_object()) return std::nullopt;
  const auto mode = properties->find("autoDeclineMode");
  if (mode == properties->end() || !mode->is_string()) return ZelCore::EventAutoDeclineMode::declineNone;
  const auto text = mode->get<std::string>();
  if (text == "declineOnlyNewConflictingInvitations") {
    return ZelCore::EventAutoDeclineMode::declineOnlyNewConflictingInvitations;
  }
  if (text == "declineAllConflictingInvitations") return ZelCore::EventAutoDeclineMode::declineAllConflictingInvitations;
  return ZelCore::EventAutoDeclineMode::declineNone;
}

// An identifier for an event Google sent without one: the same event gives the same text on
// every sync, so it is not taken for a new one each time.
std::string stableIdentifier(const std::string& calendarID, const std::string& other, Platform::Date start) {
  // The separator keeps the parts apart: "ab" with "c" and "a" with "bc" would otherwise join to
  // the same key. The start is part of the key, so two events alike in calendar and title but at
  // different times get different identifiers.
  const std::string key = calendarID + '\x1f' + other + '\x1f' + Platform::GoogleApi::DateTimeText::write(start);
  return "google-" + Platform::Sha256::hexString(Platform::Sha256::hash(key));
}

// None stands for "no colour from here": no id, an empty palette or an id the palette lacks.
// eventColor then goes on to its next choice.
std::optional<std::string> paletteBackground(const std::map<std::string, GoogleCalendarColorDefinition>& colors,
                                             const std::optional<std::string>& colorID) {
  if (!colorID || colorID->empty() || colors.empty()) return std::nullopt;
  const auto found = colors.find(*colorID);
  if (found == colors.end()) return std::nullopt;
  return found->second.background;
}

std::string googleResponseStatus(ZelCore::ResponseStatus status) {
  switch (status) {
    case ZelCore::ResponseStatus::accepted:
      return "accepted";
    case ZelCore::ResponseStatus::tentative:
      return "tentative";
    case ZelCore::ResponseStatus::declined:
      return "declined";
    // Google has no status for "none", so it is written as still awaiting an answer.
    case ZelCore::ResponseStatus::none:
    case ZelCore::ResponseStatus::needsAction:
      break;
  }
  return "needsAction";
}

// A missing mode is written as "declineNone", as it equals neither of the two other modes.
std::string declineModeText(std::optional<ZelCore::EventAutoDeclineMode> mode) {
  if (mode == ZelCore::EventAutoDeclineMode::declineOnlyNewConflictingInvitations) {
    return "declineOnlyNewConflictingInvitations";
  }
  if (mode == ZelCore::EventAutoDeclineMode::declineAllConflictingInvitations) return "declineAllConflictingInvitations";
  return "declineNone";
}

}  // namespace

// Missing texts become empty and do not stop the event from being made; unreadable dates are the
// one reason for returning none.
std::optional<ZelCore::Event> makeEvent(const Platform::GoogleApi::Event& event, const std::string& calendarID,
                                        const std::string& color, const std::string& accountEmail) {
  const auto dates = resolveDates(event);
  if (!dates) return std::nullopt;
  // Normalised once here, since participantOf compares each attendee's address with it.
  const std::string self = ZelCore::normalizedEmail(accountEmail);
  std::vector<ZelCore::Participant> attendees;
  if (const auto people = event.attendees()) {
    attendees.reserve(people->size());
    for (const auto& person : *people) attendees.push_back(participantOf(person, self));
  }
  std::optional<ZelCore::Participant> creator;
  // Takes the first attendee that is the account's user; without one the creator stays empty. It
  // is copied before the attendee list is moved into the event.
  for (const auto& attendee : attendees) {
    if (attendee.isSelf()) {
      creator = attendee;
      break;
    }
  }
  // An empty identifier is none: it could be no key of "allEvents".
  const auto nonEmpty = [](std::optional<std::string> text) { return text && !text->empty() ? text : std::nullopt; };
  const auto id = nonEmpty(event.id());
  const auto uid = nonEmpty(event.iCalUID());
  const std::string summary = event.summary().value_or("");
  // Each identifier borrows from the other before it falls back to the title. With an iCalUID but
  // no id, `eventID` is the iCalUID and the key is built from a hash over calendar, iCalUID and
  // start. With neither, both rest on the same hash over calendar, title and start.
  ZelCore::Event made(ZelCore::Event::Init{
      .autoDeclineMode = autoDeclineModeOf(event),
      .attendees = std::move(attendees),
      .calendarID = calendarID,
      .color = color,
      .creator = std::move(creator),
      .endDate = dates->endDate,
      .eventID = uid ? *uid : stableIdentifier(calendarID, id.value_or(summary), dates->startDate),
      // Keyed by account: two accounts invited to one meeting hold it under the same Google id.
      .id = ZelCore::googleEventKey(accountEmail,
                                    id ? *id : stableIdentifier(calendarID, uid.value_or(summary), dates->startDate)),
      .isAllDay = dates->isAllDay,
      .location = event.location(),
      .notes = event.description().value_or(""),
      .organizer = organizerOf(event),
      .position = 0,
      .recurrence = event.recurrence(),
      .recurringEventId = event.recurringEventId(),
      .source = ZelCore::CalendarSource::googleCalendar(accountEmail),
      .startDate = dates->startDate,
      .status = ZelCore::eventStatusFromGoogleStatus(event.status()),
      .title = summary,
      .type = ZelCore::eventTypeFromGoogleType(event.eventType()),
      .url = conferenceURL(event),
      .tags = {},
      .guestsCanModify = event.guestsCanModify(),
      .isLocked = event.locked(),
  });
  // A plain day is held as an anchor, the form the bounds of an all-day event take. The field
  // stays unset when Google gives neither an instant nor a day.
  if (const auto original = event.originalStartTime()) {
    if (const auto instant = original->dateTime()) {
      made.originalStartTime = instant;
    } else if (const auto day = original->date()) {
      made.originalStartTime = allDayAnchor(*day);
    }
  }
  return made;
}

// The palette is read from shared state at each call, so a palette that arrives later colours only
// events made after it. A calendar without an id gives an empty `calendarID`.
std::optional<ZelCore::Event> makeEventForCalendar(const Platform::GoogleApi::Event& event,
                                                   const Platform::GoogleApi::CalendarListEntry& calendar,
                                                   const std::string& accountEmail) {
  const auto palette = Platform::Shared{SharedKeys::googleCalendarColors}.value();
  return makeEvent(event, calendar.id().value_or(""), eventColor(event, calendar, palette), accountEmail);
}

// One plain date is enough here, whereas resolveDates needs both.
bool hasAllDayDates(const Platform::GoogleApi::Event& event) {
  const auto start = event.start();
  const auto end = event.end();
  return (start && start->date()) || (end && end->date());
}

// The event's own colour wins over its calendar's, and the accent colour is the last resort. An
// event whose colour id is not in the palette therefore looks like the rest of its calendar.
// Without a palette the ids cannot be resolved and the accent colour is used at once.
std::string eventColor(const Platform::GoogleApi::Event& event, const Platform::GoogleApi::CalendarListEntry& calendar,
                       const std::optional<GoogleCalendarColors>& palette) {
  if (palette) {
    if (auto own = paletteBackground(palette->event, event.colorId())) return *own;
    if (auto calendars = paletteBackground(palette->calendar, calendar.colorId())) return *calendars;
  }
  return accentColorHex();
}

std::string accentColorHex() { return ZelCore::Color::fromHex(ZelCore::currentColorManager().customAccent).hexString(); }

// Leaves out the event's id, `eventID`, calendar and colour, so whoever sends the result has to
// name the event and calendar separately. Optional fields are set only when they have a value,
// while title and notes are written even when empty.
Platform::GoogleApi::Event makeGoogleEvent(const ZelCore::Event& event) {
  Platform::GoogleApi::Event google;
  google.setSummary(event.title);
  google.setDescription(event.notes);
  if (event.location) google.setLocation(event.location);
  google.setEventType(std::string(ZelCore::rawValue(event.type)));
  const Platform::TimeZone zone = Platform::TimeZone::current();
  const std::string zoneName = zone.identifier();
  // Focus-time and out-of-office blocks go out as timed even when shown as all-day, matching
  // coversWholeDays, which made them all-day from timed bounds.
  const bool writesDays = event.isAllDay && event.type != EventType::focusTime && event.type != EventType::outOfOffice;
  if (writesDays) {
    // The anchor is turned back into its calendar date, so no time of day reaches Google. The end
    // needs no extra day, because makeEvent took Google's end date over as it was.
    google.setStart(EventDateTime::ofDate(allDayDate(event.startDate, zone), zoneName));
    google.setEnd(EventDateTime::ofDate(allDayDate(event.endDate, zone), zoneName));
  } else {
    google.setStart(EventDateTime::ofDateTime(event.startDate, zoneName));
    google.setEnd(EventDateTime::ofDateTime(event.endDate, zoneName));
  }
  google.setStatus(std::string(ZelCore::rawValue(event.status)));
  // An empty list leaves the field unset instead of sending a list with nobody in it.
  if (!event.attendees.empty()) {
    std::vector<EventAttendee> attendees;
    attendees.reserve(event.attendees.size());
    for (const auto& person : event.attendees) {
      EventAttendee attendee;
      attendee.setEmail(person.email());
      attendee.setDisplayName(person.displayName());
      if (person.comment) attendee.setComment(person.comment);
      attendee.setSelf(person.isSelf());
      attendee.setResponseStatus(googleResponseStatus(person.status));
      attendees.push_back(std::move(attendee));
    }
    google.setAttendees(std::move(attendees));
  }
  if (event.organizer) {
    EventAttendee organizer;
    organizer.setEmail(event.organizer->email());
    organizer.setDisplayName(event.organizer->displayName());
    organizer.setSelf(event.organizer->isSelf());
    google.setOrganizer(std::move(organizer));
  }
  // A present but empty list is treated like none, so a single event carries no recurrence field.
  if (event.recurrence && !event.recurrence->empty()) google.setRecurrence(event.recurrence);
  if (event.recurringEventId) google.setRecurringEventId(event.recurringEventId);
  if (event.originalStartTime) google.setOriginalStartTime(EventDateTime::ofDateTime(*event.originalStartTime));
  if (event.url) google.setHangoutLink(event.url);
  // These two types mark the time as busy and carry their decline mode in a properties object of
  // their own; autoDeclineModeOf reads the same key, "autoDeclineMode", on the way in. Other types
  // get neither field.
  if (event.type == EventType::focusTime) {
    google.setTransparency(std::string("opaque"));
    google.setFocusTimeProperties(Platform::Json{{"autoDeclineMode", declineModeText(event.autoDeclineMode)},
                                                 {"chatStatus", "doNotDisturb"}});
  } else if (event.type == EventType::outOfOffice) {
    google.setTransparency(std::string("opaque"));
    google.setOutOfOfficeProperties(Platform::Json{{"autoDeclineMode", declineModeText(event.autoDeclineMode)}});
  }
  return google;
}

}  // namespace Vorna::EventUtils
