/*
 * Keeps a calendar event as one JSON object and translates single members to and from C++ types on
 * demand. decode() runs check() before the object is stored; from then on the getters parse json_
 * afresh at every call and the setters write straight into it, so a getter sees what the last
 * setter left. Times and people are handed out as copies built from the nested objects, so an edit
 * to such a copy reaches the event only through the matching setter.
 */
#include "platform/GoogleApi/Event.hpp"

#include "platform/GoogleApi/JsonMembers.hpp"

namespace Platform::GoogleApi {
namespace {

// check() walks these three tables. A getter for a further text, flag or object member needs its
// key in the right one, or a wrong type would pass decode() and make the getter throw later.
constexpr const char* textMembers[] = {
    "id",          "etag",         "status",     "htmlLink",   "summary",
    "description", "location",     "colorId",    "iCalUID",    "recurringEventId",
    "eventType",   "transparency", "visibility", "hangoutLink"};
// "endTimeUnspecified" has no getter but is still checked, so a value there that is not a boolean
// makes decode() fail.
constexpr const char* flagMembers[] = {"guestsCanModify", "locked", "endTimeUnspecified"};
// Only the outer type of these is checked; what stands inside them is not looked at. "reminders"
// and "extendedProperties" have no accessor and simply travel along in json_.
constexpr const char* objectMembers[] = {
    "conferenceData", "focusTimeProperties", "outOfOfficeProperties", "workingLocationProperties",
    "reminders",      "extendedProperties"};

// An absent or null member gives nothing. Otherwise EventDateTime::decode() checks the nested
// object again and copies it, so the result shares no state with the event.
std::optional<EventDateTime> dateTimeOf(const Json& json, std::string_view key) {
  const Json* value = JsonMembers::object(json, key);
  if (value == nullptr)
    return std::nullopt;
  return EventDateTime::decode(*value);
}

std::optional<EventAttendee> personOf(const Json& json, std::string_view key) {
  const Json* value = JsonMembers::object(json, key);
  if (value == nullptr)
    return std::nullopt;
  return EventAttendee::decode(*value);
}

// Maps a missing value to a missing Json, which JsonMembers::set() takes as the order to remove
// the member. A value gives a copy of its whole object, including members that its class has no
// accessor for.
template <class Value>
std::optional<Json> jsonOf(const std::optional<Value>& value) {
  if (!value)
    return std::nullopt;
  return value->json();
}

}  // namespace

// Stops at the first member that fails, so the JsonError names one fault even when there are
// several. The object test comes first because each later step looks up keys.
void Event::check(const Json& json) {
  requireObject(json, "event");
  // "kind" may be absent. When it is given, "calendar#event" passes, while the list's
  // "calendar#events" is refused.
  JsonMembers::checkKind(json, "calendar#event");
  for (const char* key : textMembers)
    JsonMembers::checkText(json, key);
  for (const char* key : flagMembers)
    JsonMembers::checkFlag(json, key);
  // The pointer is of no use here: the call is made for the JsonError that object() throws when
  // the member is present, not null and not an object.
  for (const char* key : objectMembers)
    (void)JsonMembers::object(json, key);
  JsonMembers::checkInstant(json, "created");
  JsonMembers::checkInstant(json, "updated");
  JsonMembers::checkInteger(json, "sequence");
  JsonMembers::checkTexts(json, "recurrence");
  // checkNested() runs the check on the inner object and adds the outer key to its error, so a bad
  // "dateTime" can be traced to "start" or to "end".
  for (const char* key : {"start", "end", "originalStartTime"})
    JsonMembers::checkNested(json, key, EventDateTime::check);
  for (const char* key : {"organizer", "creator"})
    JsonMembers::checkNested(json, key, EventAttendee::check);
  // An error in the third attendee is reported as lying inside "attendees[2]", since the index
  // counts from zero.
  JsonMembers::checkEach(json, "attendees", EventAttendee::check);
}

// The check runs before the move, so a failure throws while no Event exists yet. The parameter is
// taken by value: a caller that moves its Json in avoids a copy of the whole resource.
Event Event::decode(Json json) {
  check(json);
  return Event(std::move(json));
}

std::optional<std::string> Event::id() const {
  return JsonMembers::text(json_, "id");
}
std::optional<std::string> Event::etag() const {
  return JsonMembers::text(json_, "etag");
}
std::optional<std::string> Event::status() const {
  return JsonMembers::text(json_, "status");
}
std::optional<std::string> Event::htmlLink() const {
  return JsonMembers::text(json_, "htmlLink");
}
std::optional<std::string> Event::summary() const {
  return JsonMembers::text(json_, "summary");
}
std::optional<std::string> Event::description() const {
  return JsonMembers::text(json_, "description");
}
std::optional<std::string> Event::location() const {
  return JsonMembers::text(json_, "location");
}
std::optional<std::string> Event::colorId() const {
  return JsonMembers::text(json_, "colorId");
}
std::optional<std::string> Event::iCalUID() const {
  return JsonMembers::text(json_, "iCalUID");
}
std::optional<std::string> Event::recurringEventId() const {
  return JsonMembers::text(json_, "recurringEventId");
}
std::optional<std::string> Event::eventType() const {
  return JsonMembers::text(json_, "eventType");
}
std::optional<std::string> Event::transparency() const {
  return JsonMembers::text(json_, "transparency");
}
std::optional<std::string> Event::visibility() const {
  return JsonMembers::text(json_, "visibility");
}
std::optional<std::string> Event::hangoutLink() const {
  return JsonMembers::text(json_, "hangoutLink");
}
// Parses the stored text again at each call; a caller that sorts or compares many events may want
// to keep the result.
std::optional<Date> Event::created() const {
  return JsonMembers::instant(json_, "created");
}
std::optional<Date> Event::updated() const {
  return JsonMembers::instant(json_, "updated");
}
std::optional<long long> Event::sequence() const {
  return JsonMembers::integer(json_, "sequence");
}
std::optional<bool> Event::guestsCanModify() const {
  return JsonMembers::flag(json_, "guestsCanModify");
}
std::optional<bool> Event::locked() const {
  return JsonMembers::flag(json_, "locked");
}
std::optional<EventDateTime> Event::start() const {
  return dateTimeOf(json_, "start");
}
std::optional<EventDateTime> Event::end() const {
  return dateTimeOf(json_, "end");
}
std::optional<EventDateTime> Event::originalStartTime() const {
  return dateTimeOf(json_, "originalStartTime");
}
std::optional<std::vector<std::string>> Event::recurrence() const {
  return JsonMembers::texts(json_, "recurrence");
}
std::optional<EventAttendee> Event::organizer() const {
  return personOf(json_, "organizer");
}
std::optional<EventAttendee> Event::creator() const {
  return personOf(json_, "creator");
}
// This pointer and those of the next three getters lead into json_. Do not hold one across a
// setter call or beyond the life of the event. Null means that the member is absent or null.
const Json* Event::conferenceData() const {
  return JsonMembers::object(json_, "conferenceData");
}
const Json* Event::focusTimeProperties() const {
  return JsonMembers::object(json_, "focusTimeProperties");
}
const Json* Event::outOfOfficeProperties() const {
  return JsonMembers::object(json_, "outOfOfficeProperties");
}
const Json* Event::workingLocationProperties() const {
  return JsonMembers::object(json_, "workingLocationProperties");
}

// Tells a missing list from an empty one: no "attendees" gives nothing, while an empty array gives
// an empty vector. Each element is checked and copied, so changing the result leaves the event as
// it was until setAttendees().
std::optional<std::vector<EventAttendee>> Event::attendees() const {
  const Json* list = JsonMembers::objects(json_, "attendees");
  if (list == nullptr)
    return std::nullopt;
  std::vector<EventAttendee> result;
  result.reserve(list->size());
  for (const Json& attendee : *list)
    result.push_back(EventAttendee::decode(attendee));
  return result;
}

// Neither this nor the other setters run check() again, and texts are stored as given: setStatus()
// accepts words that the server may not know.
void Event::setId(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "id", value);
}
void Event::setStatus(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "status", value);
}
void Event::setSummary(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "summary", value);
}
void Event::setDescription(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "description", value);
}
void Event::setLocation(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "location", value);
}
void Event::setColorId(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "colorId", value);
}
void Event::setRecurringEventId(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "recurringEventId", value);
}
void Event::setEventType(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "eventType", value);
}
void Event::setTransparency(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "transparency", value);
}
void Event::setHangoutLink(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "hangoutLink", value);
}
void Event::setGuestsCanModify(std::optional<bool> value) {
  JsonMembers::setFlag(json_, "guestsCanModify", value);
}
void Event::setLocked(std::optional<bool> value) {
  JsonMembers::setFlag(json_, "locked", value);
}
// Replaces the whole "start" object instead of merging into it. To keep members that EventDateTime
// has no accessor for, take the value from start(), edit that and set it back.
void Event::setStart(const std::optional<EventDateTime>& value) {
  JsonMembers::set(json_, "start", jsonOf(value));
}
void Event::setEnd(const std::optional<EventDateTime>& value) {
  JsonMembers::set(json_, "end", jsonOf(value));
}
void Event::setOriginalStartTime(const std::optional<EventDateTime>& value) {
  JsonMembers::set(json_, "originalStartTime", jsonOf(value));
}
// An empty vector writes an empty array; only std::nullopt removes the member.
void Event::setRecurrence(const std::optional<std::vector<std::string>>& value) {
  JsonMembers::setTexts(json_, "recurrence", value);
}
void Event::setOrganizer(const std::optional<EventAttendee>& value) {
  JsonMembers::set(json_, "organizer", jsonOf(value));
}
// The value must be a JSON object, as it is not checked here and conferenceData() throws on
// another type. A Json null is the exception: it is stored and reads as absent, whereas
// std::nullopt erases the key. The same holds for the next three setters.
void Event::setConferenceData(std::optional<Json> value) {
  JsonMembers::set(json_, "conferenceData", std::move(value));
}
void Event::setFocusTimeProperties(std::optional<Json> value) {
  JsonMembers::set(json_, "focusTimeProperties", std::move(value));
}
void Event::setOutOfOfficeProperties(std::optional<Json> value) {
  JsonMembers::set(json_, "outOfOfficeProperties", std::move(value));
}
void Event::setWorkingLocationProperties(std::optional<Json> value) {
  JsonMembers::set(json_, "workingLocationProperties", std::move(value));
}

// Writes the list as a whole: attendees that are not in the vector are gone from the event
// afterwards.
void Event::setAttendees(const std::optional<std::vector<EventAttendee>>& value) {
  if (!value) {
    JsonMembers::set(json_, "attendees", std::nullopt);
    return;
  }
  // Starting from an explicit array keeps an empty vector an empty array; a default Json would
  // stay null when nothing is pushed.
  Json list = Json::array();
  for (const EventAttendee& attendee : *value)
    list.push_back(attendee.json());
  JsonMembers::set(json_, "attendees", std::move(list));
}

}  // namespace Platform::GoogleApi
