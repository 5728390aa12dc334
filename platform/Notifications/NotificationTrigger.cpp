/*
 * Works out when a trigger fires next and converts triggers to and from JSON. Calendar triggers
 * leave the search to the calendar, while time intervals are computed here from the moment the
 * request was added. In JSON a "type" field tells the two kinds apart, and both directions of the
 * component conversion share one name table.
 */
#include "platform/Notifications/NotificationTrigger.hpp"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "platform/Base/Json.hpp"

namespace Platform {

namespace {

using Component = CalendarComponent;

// These names are the keys in saved JSON, so renaming one makes componentsFromJson miss that
// component in data already stored.
constexpr std::array<std::pair<Component, std::string_view>, 13> componentNames{{
    {Component::era, "era"},
    {Component::year, "year"},
    {Component::month, "month"},
    {Component::day, "day"},
    {Component::hour, "hour"},
    {Component::minute, "minute"},
    {Component::second, "second"},
    {Component::nanosecond, "nanosecond"},
    {Component::weekday, "weekday"},
    {Component::weekdayOrdinal, "weekdayOrdinal"},
    {Component::weekOfYear, "weekOfYear"},
    {Component::weekOfMonth, "weekOfMonth"},
    {Component::yearForWeekOfYear, "yearForWeekOfYear"},
}};

Json componentsToJson(const DateComponents& components) {
  Json json = Json::object();
  for (const auto& [component, name] : componentNames) {
    // Unset components are left out rather than written as zero, since an unset one places no
    // condition on the match.
    if (const auto value = components.value(component)) json[std::string(name)] = *value;
  }
  return json;
}

DateComponents componentsFromJson(const Json& json) {
  requireObject(json, "dateComponents");
  DateComponents components;
  for (const auto& [component, name] : componentNames) {
    // A missing key yields an empty optional, which leaves that component unset.
    components.setValue(optional<int>(json, name), component);
  }
  return components;
}

}  // namespace

// Stops at whole seconds: a date at 09:00:00.5 gives a trigger for 09:00:00.
CalendarNotificationTrigger CalendarNotificationTrigger::matching(Date date, const Calendar& calendar, bool repeats) {
  return {calendar.dateComponents({Component::year, Component::month, Component::day, Component::hour,
                                   Component::minute, Component::second},
                                  date),
          repeats};
}

std::optional<Date> CalendarNotificationTrigger::nextTriggerDate(Date after, const Calendar& calendar) const {
  return calendar.nextDate(after, dateComponents);
}

bool repeats(const NotificationTrigger& trigger) {
  return std::visit([](const auto& t) { return t.repeats; }, trigger);
}

// `reference` matters only to time intervals; a calendar trigger depends on `after` alone.
std::optional<Date> nextTriggerDate(const NotificationTrigger& trigger, Date reference, Date after,
                                    const Calendar& calendar) {
  if (const auto* onCalendar = std::get_if<CalendarNotificationTrigger>(&trigger)) {
    return onCalendar->nextTriggerDate(after, calendar);
  }
  const auto& interval = std::get<TimeIntervalNotificationTrigger>(trigger);
  // Written as a negated comparison so that NaN is rejected together with zero and negative
  // values. Decoding does not check the interval, so such a value can arrive from JSON and then
  // never falls due.
  if (!(interval.timeInterval > 0) || !std::isfinite(interval.timeInterval)) return std::nullopt;
  const Date first = reference.addingTimeInterval(interval.timeInterval);
  if (first > after) return first;
  if (!interval.repeats) return std::nullopt;
  // Jumps straight to the first multiple past `after` instead of stepping. With an interval of 90
  // s and `after` 200 s past the reference, floor(2.22) + 1 = 3 gives 270 s. At exactly 180 s it
  // is also 3, which keeps the result strictly later.
  const double periods = std::floor(after.timeIntervalSince(reference) / interval.timeInterval) + 1.0;
  Date next = reference.addingTimeInterval(periods * interval.timeInterval);
  // Floating-point rounding can land the product on or just before `after`; one more interval
  // restores the strict order.
  if (next <= after) next = next.addingTimeInterval(interval.timeInterval);
  return next;
}

Json toJson(const NotificationTrigger& trigger) {
  Json json = Json::object();
  if (const auto* onCalendar = std::get_if<CalendarNotificationTrigger>(&trigger)) {
    json["type"] = "calendar";
    json["dateComponents"] = componentsToJson(onCalendar->dateComponents);
    json["repeats"] = onCalendar->repeats;
  } else {
    const auto& interval = std::get<TimeIntervalNotificationTrigger>(trigger);
    json["type"] = "timeInterval";
    json["timeInterval"] = interval.timeInterval;
    json["repeats"] = interval.repeats;
  }
  return json;
}

NotificationTrigger decodeNotificationTrigger(const Json& json) {
  const auto type = require<std::string>(json, "type");
  const bool repeating = valueOr<bool>(json, "repeats", false);
  if (type == "calendar") {
    const auto it = json.find("dateComponents");
    // Reported as missing here, before componentsFromJson could see a value.
    if (it == json.end()) throw JsonError(JsonError::Kind::missing, "dateComponents");
    try {
      return CalendarNotificationTrigger{componentsFromJson(*it), repeating};
    } catch (const JsonError& error) {
      throw error.nestedIn("dateComponents");
    }
  }
  if (type == "timeInterval") {
    return TimeIntervalNotificationTrigger{require<double>(json, "timeInterval"), repeating};
  }
  // An unknown type is an error rather than a default, so the caller can skip that entry.
  throw JsonError(JsonError::Kind::wrongType, "type", "an unknown trigger type");
}

}  // namespace Platform
