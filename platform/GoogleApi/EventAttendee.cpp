/*
 * Wraps the JSON object of one person and reads or writes single members in place, leaving the
 * others untouched. Event runs check() on its people while it is decoded itself, and calls
 * decode() each time it hands one out. A default attendee is an empty object to be filled through
 * the setters.
 */
#include "platform/GoogleApi/EventAttendee.hpp"

#include "platform/GoogleApi/JsonMembers.hpp"

namespace Platform::GoogleApi {

// "id" and "resource" have no getter, yet a wrong type in them fails the check and with it the
// decoding of the surrounding event.
void EventAttendee::check(const Json& json) {
  requireObject(json);
  for (const char* key : {"email", "displayName", "comment", "responseStatus", "id"})
    JsonMembers::checkText(json, key);
  for (const char* key : {"self", "organizer", "optional", "resource"})
    JsonMembers::checkFlag(json, key);
}

// Copies the object, so the attendee may outlive the event it came from.
EventAttendee EventAttendee::decode(const Json& json) {
  check(json);
  return EventAttendee(json);
}

std::optional<std::string> EventAttendee::email() const {
  return JsonMembers::text(json_, "email");
}
std::optional<std::string> EventAttendee::displayName() const {
  return JsonMembers::text(json_, "displayName");
}
std::optional<std::string> EventAttendee::comment() const {
  return JsonMembers::text(json_, "comment");
}
std::optional<bool> EventAttendee::self() const {
  return JsonMembers::flag(json_, "self");
}
std::optional<std::string> EventAttendee::responseStatus() const {
  return JsonMembers::text(json_, "responseStatus");
}
std::optional<bool> EventAttendee::organizer() const {
  return JsonMembers::flag(json_, "organizer");
}
std::optional<bool> EventAttendee::optional() const {
  return JsonMembers::flag(json_, "optional");
}

void EventAttendee::setEmail(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "email", value);
}
void EventAttendee::setDisplayName(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "displayName", value);
}
void EventAttendee::setComment(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "comment", value);
}
// False is stored as false; only std::nullopt removes the member.
void EventAttendee::setSelf(std::optional<bool> value) {
  JsonMembers::setFlag(json_, "self", value);
}
void EventAttendee::setResponseStatus(const std::optional<std::string>& value) {
  JsonMembers::setText(json_, "responseStatus", value);
}

}  // namespace Platform::GoogleApi
