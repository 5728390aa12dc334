/*
 * Builds, copies, queries and serializes events. A new event comes from Init or from decode, and
 * copy derives a changed one from an existing event. toJson and decode mirror each other key by
 * key, so a field added to one needs its line in the other, and both must be given the same date
 * form. The helpers at the top carry the two repeated patterns: replacing a field only when asked,
 * and reading text that must name a known enum value.
 */
#include "core/Sources/Models/Event.hpp"

#include <utility>

#include <fmt/format.h>

#include "platform/Base/Json.hpp"

namespace ZelCore {

namespace {

// For an optional field T is itself an optional, so a change holding an empty inner value assigns
// that emptiness and clears the field, while an empty outer value leaves it alone.
template <class T>
void replace(T& field, const std::optional<T>& change) {
  if (change) field = *change;
}

Platform::JsonError unknownValue(std::string_view key, std::string_view what, std::string_view text) {
  return Platform::JsonError(Platform::JsonError::Kind::wrongType, std::string(key),
                             fmt::format("unknown {} \"{}\"", what, text));
}

// The parser returns an optional; an empty result becomes an error carrying both the key and the
// refused text. Missing or non-text values already fail in the require call.
template <class T, class Parse>
T requireRaw(const Platform::Json& json, std::string_view key, std::string_view what, Parse parse) {
  const auto text = Platform::require<std::string>(json, key);
  const auto value = parse(text);
  if (!value) throw unknownValue(key, what, text);
  return *value;
}

}  // namespace

// Init is taken by value so its strings and lists can be moved out. The initializers follow the
// member order of Event, which differs from that of Init: id comes before eventID here.
Event::Event(Init init)
    : autoDeclineMode(init.autoDeclineMode),
      attendees(std::move(init.attendees)),
      calendarID(std::move(init.calendarID)),
      color(std::move(init.color)),
      creator(std::move(init.creator)),
      endDate(init.endDate),
      id(std::move(init.id)),
      eventID(std::move(init.eventID)),
      isAllDay(init.isAllDay),
      location(std::move(init.location)),
      notes(std::move(init.notes)),
      organizer(std::move(init.organizer)),
      position(init.position),
      tags(std::move(init.tags)),
      guestsCanModify(init.guestsCanModify),
      isLocked(init.isLocked),
      recurrence(std::move(init.recurrence)),
      recurringEventId(std::move(init.recurringEventId)),
      source(std::move(init.source)),
      startDate(init.startDate),
      status(init.status),
      title(std::move(init.title)),
      type(init.type),
      url(std::move(init.url)) {}

Event Event::copy(const Changes& changes) const {
  // Starting from a full copy means a field without a line below silently keeps its old value, so
  // a new member of Changes has no effect until it is applied here.
  Event result = *this;
  replace(result.autoDeclineMode, changes.autoDeclineMode);
  replace(result.attendees, changes.attendees);
  replace(result.calendarID, changes.calendarID);
  replace(result.color, changes.color);
  // Creator, organizer and recurrence are assigned directly because their field types differ from
  // the optionals in Changes, and the helper needs one T to fit both.
  if (changes.creator) result.creator = *changes.creator;
  replace(result.endDate, changes.endDate);
  replace(result.eventID, changes.eventID);
  replace(result.id, changes.id);
  replace(result.isAllDay, changes.isAllDay);
  replace(result.location, changes.location);
  replace(result.notes, changes.notes);
  if (changes.organizer) result.organizer = *changes.organizer;
  if (changes.recurrence) result.recurrence = *changes.recurrence;
  replace(result.recurringEventId, changes.recurringEventId);
  replace(result.source, changes.source);
  replace(result.startDate, changes.startDate);
  replace(result.status, changes.status);
  replace(result.title, changes.title);
  replace(result.type, changes.type);
  replace(result.url, changes.url);
  replace(result.tags, changes.tags);
  replace(result.guestsCanModify, changes.guestsCanModify);
  replace(result.isLocked, changes.isLocked);
  return result;
}

// Returns a reference into this event, valid only while the event lives and the field is not
// reassigned.
const std::string& Event::providerEventID() const { return source.isGoogle() ? id : eventID; }

// Empty counts as absent: a recurrence list with no lines together with a recurringEventId of ""
// gives false.
bool Event::isRecurring() const {
  return (recurrence && !recurrence->empty()) || (recurringEventId && !recurringEventId->empty());
}

// Needs both halves: an event with rule lines but no original start is recurring, yet not an
// occurrence.
bool Event::isRecurringOccurrence() const { return isRecurring() && originalStartTime.has_value(); }

std::optional<EventRecurrence> Event::recurrenceRule() const {
  // The emptiness check must come first, as front() on an empty list is undefined.
  if (!recurrence || recurrence->empty()) return std::nullopt;
  return EventRecurrence::parse(recurrence->front());
}

Platform::Json Event::toJson(Platform::JsonDateForm dates) const {
  Platform::Json json = Platform::Json::object();
  if (autoDeclineMode) json["autoDeclineMode"] = std::string(rawValue(*autoDeclineMode));
  // Built as an array up front so that an event without attendees writes [] rather than null;
  // decode requires the key.
  Platform::Json people = Platform::Json::array();
  for (const Participant& attendee : attendees) people.push_back(attendee.toJson());
  json["attendees"] = std::move(people);
  json["calendarID"] = calendarID;
  json["color"] = color;
  if (creator) json["creator"] = creator->toJson();
  json["endDate"] = Platform::toJson(endDate, dates);
  json["id"] = id;
  json["eventID"] = eventID;
  json["isAllDay"] = isAllDay;
  if (location) json["location"] = *location;
  json["notes"] = notes;
  if (organizer) json["organizer"] = organizer->toJson();
  json["position"] = position;
  json["tags"] = tags;
  if (guestsCanModify) json["guestsCanModify"] = *guestsCanModify;
  if (isLocked) json["isLocked"] = *isLocked;
  if (recurrence) json["recurrence"] = *recurrence;
  if (recurringEventId) json["recurringEventId"] = *recurringEventId;
  if (originalStartTime) json["originalStartTime"] = Platform::toJson(*originalStartTime, dates);
  json["source"] = source.toJson();
  json["startDate"] = Platform::toJson(startDate, dates);
  json["status"] = std::string(rawValue(status));
  json["title"] = title;
  json["type"] = std::string(rawValue(type));
  if (url) json["url"] = *url;
  return json;
}

Event Event::decode(const Platform::Json& json, Platform::JsonDateForm dates) {
  using Platform::optional;
  using Platform::require;
  Platform::requireObject(json);
  Event event;
  // An absent mode stays empty, but a mode that is present and unknown fails the whole decode
  // instead of being dropped.
  if (const auto mode = optional<std::string>(json, "autoDeclineMode")) {
    const auto parsed = eventAutoDeclineModeFromRawValue(*mode);
    if (!parsed) throw unknownValue("autoDeclineMode", "decline mode", *mode);
    event.autoDeclineMode = *parsed;
  }
  event.attendees = require<std::vector<Participant>>(json, "attendees");
  event.calendarID = require<std::string>(json, "calendarID");
  event.color = require<std::string>(json, "color");
  event.creator = optional<Participant>(json, "creator");
  event.endDate = Platform::requireDate(json, "endDate", dates);
  event.id = require<std::string>(json, "id");
  event.eventID = require<std::string>(json, "eventID");
  event.isAllDay = require<bool>(json, "isAllDay");
  event.location = optional<std::string>(json, "location");
  event.notes = require<std::string>(json, "notes");
  event.organizer = optional<Participant>(json, "organizer");
  event.position = require<int>(json, "position");
  event.tags = require<std::vector<std::string>>(json, "tags");
  event.guestsCanModify = optional<bool>(json, "guestsCanModify");
  event.isLocked = optional<bool>(json, "isLocked");
  event.recurrence = optional<std::vector<std::string>>(json, "recurrence");
  event.recurringEventId = optional<std::string>(json, "recurringEventId");
  event.originalStartTime = Platform::optionalDate(json, "originalStartTime", dates);
  event.source = require<CalendarSource>(json, "source");
  event.startDate = Platform::requireDate(json, "startDate", dates);
  event.status = requireRaw<EventStatus>(json, "status", "status", eventStatusFromRawValue);
  event.title = require<std::string>(json, "title");
  event.type = requireRaw<EventType>(json, "type", "event type", eventTypeFromRawValue);
  event.url = optional<std::string>(json, "url");
  return event;
}

Event::Event() = default;
Event::Event(const Event&) = default;
Event::Event(Event&&) noexcept = default;
Event& Event::operator=(const Event&) = default;
Event& Event::operator=(Event&&) noexcept = default;
Event::~Event() = default;
// Compares every field, id and position included, so one occurrence held under two ids compares
// unequal. The merge by identity therefore copies the listed id into the incoming event before it
// compares them.
bool Event::operator==(const Event&) const = default;

}  // namespace ZelCore
