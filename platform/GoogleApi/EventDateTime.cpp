/*
 * Holds one bound of an event as JSON and converts its day, instant and zone at each access. The
 * three members are written independently, yet reading the instant may need the zone.
 */
#include "platform/GoogleApi/EventDateTime.hpp"

#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/GoogleApi/JsonMembers.hpp"

namespace Platform::GoogleApi {

void EventDateTime::check(const Json& json) {
  requireObject(json);
  JsonMembers::checkDay(json, "date");
  // A zone of the wrong type has to be caught here, because dateTime() looks at the zone only when
  // the text has no readable offset.
  JsonMembers::checkText(json, "timeZone");
  (void)EventDateTime(json).dateTime();
}

EventDateTime EventDateTime::decode(const Json& json) {
  check(json);
  return EventDateTime(json);
}

EventDateTime EventDateTime::ofDate(CivilDate day, std::optional<std::string> timeZone) {
  EventDateTime value;
  value.setDate(day);
  value.setTimeZone(timeZone);
  return value;
}

EventDateTime EventDateTime::ofDateTime(Date instant, std::optional<std::string> timeZone) {
  EventDateTime value;
  value.setDateTime(instant);
  value.setTimeZone(timeZone);
  return value;
}

std::optional<CivilDate> EventDateTime::date() const {
  return JsonMembers::day(json_, "date");
}
// Tries the text with its own offset first. Failing that, 09:00:00 on a summer day with the zone
// "Europe/Berlin" is read as local time and gives 07:00 UTC.
std::optional<Date> EventDateTime::dateTime() const {
  const auto text = JsonMembers::text(json_, "dateTime");
  if (!text)
    return std::nullopt;
  if (auto instant = DateTimeText::readDateTime(*text))
    return instant;
  // The offset may be left out when the zone is named: the text is a wall time there.
  if (const auto zoneName = timeZone()) {
    if (const auto zone = TimeZone::fromIdentifier(*zoneName)) {
      if (auto local = DateTimeText::readLocalDateTime(*text, *zone))
        return local;
    }
  }
  // Reached when there is no zone, when its name is unknown, or when the text is no local time
  // either.
  throw JsonError(JsonError::Kind::malformed, "dateTime", "not an RFC 3339 date-time");
}
std::optional<std::string> EventDateTime::timeZone() const {
  return JsonMembers::text(json_, "timeZone");
}

// Leaves an existing "dateTime" in place; to turn a timed bound into an all-day one, clear that
// too.
void EventDateTime::setDate(std::optional<CivilDate> day) {
  JsonMembers::setText(json_, "date",
                       day ? std::optional(DateTimeText::write(*day)) : std::nullopt);
}

void EventDateTime::setDateTime(std::optional<Date> instant) {
  JsonMembers::setText(json_, "dateTime",
                       instant ? std::optional(DateTimeText::write(*instant)) : std::nullopt);
}

void EventDateTime::setTimeZone(const std::optional<std::string>& zone) {
  JsonMembers::setText(json_, "timeZone", zone);
}

}  // namespace Platform::GoogleApi
