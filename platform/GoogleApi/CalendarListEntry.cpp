/*
 * Checks a calendar list entry once, on decoding, and afterwards reads its members straight from
 * the stored JSON. decode() runs check() and then moves the document into the entry; the accessors
 * look their key up in it at each call and keep no decoded copy.
 */
#include "platform/GoogleApi/CalendarListEntry.hpp"

#include "platform/GoogleApi/JsonMembers.hpp"

namespace Platform::GoogleApi {

void CalendarListEntry::check(const Json& json) {
  requireObject(json, "calendar list entry");
  JsonMembers::checkKind(json, "calendar#calendarListEntry");
  // These two lists and the accessors below go together: a key read there but not named here would
  // reach its accessor unchecked. "etag" is checked although it has no accessor; it can be read
  // through json().
  for (const char* key : {"id", "summary", "summaryOverride", "description", "timeZone", "colorId",
                          "backgroundColor", "foregroundColor", "accessRole", "etag"}) {
    JsonMembers::checkText(json, key);
  }
  for (const char* key : {"primary", "selected", "hidden", "deleted"})
    JsonMembers::checkFlag(json, key);
}

CalendarListEntry CalendarListEntry::decode(Json json) {
  // The check has to come before the move, which would leave it an emptied document to look at.
  check(json);
  return CalendarListEntry(std::move(json));
}

std::optional<std::string> CalendarListEntry::id() const {
  return JsonMembers::text(json_, "id");
}
std::optional<std::string> CalendarListEntry::summary() const {
  return JsonMembers::text(json_, "summary");
}
std::optional<std::string> CalendarListEntry::summaryOverride() const {
  return JsonMembers::text(json_, "summaryOverride");
}
std::optional<std::string> CalendarListEntry::description() const {
  return JsonMembers::text(json_, "description");
}
std::optional<std::string> CalendarListEntry::timeZone() const {
  return JsonMembers::text(json_, "timeZone");
}
std::optional<std::string> CalendarListEntry::colorId() const {
  return JsonMembers::text(json_, "colorId");
}
std::optional<std::string> CalendarListEntry::backgroundColor() const {
  return JsonMembers::text(json_, "backgroundColor");
}
std::optional<std::string> CalendarListEntry::foregroundColor() const {
  return JsonMembers::text(json_, "foregroundColor");
}
std::optional<std::string> CalendarListEntry::accessRole() const {
  return JsonMembers::text(json_, "accessRole");
}
// In a condition the optional tells presence, not value: if (entry.hidden()) also holds for a
// "hidden" that is false. Compare with true or use value_or(false).
std::optional<bool> CalendarListEntry::primary() const {
  return JsonMembers::flag(json_, "primary");
}
std::optional<bool> CalendarListEntry::selected() const {
  return JsonMembers::flag(json_, "selected");
}
std::optional<bool> CalendarListEntry::hidden() const {
  return JsonMembers::flag(json_, "hidden");
}
std::optional<bool> CalendarListEntry::deleted() const {
  return JsonMembers::flag(json_, "deleted");
}

}  // namespace Platform::GoogleApi
