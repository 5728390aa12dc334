/*
 * Writes a day summary as one JSON object and reads it back, with its two event lists as nested
 * arrays built from the events' own JSON. Optional parts are left out when absent, and the reader
 * fills other gaps with defaults, so a partial record still loads as long as its required texts
 * are present.
 */
#include "app/Sources/Data/Models/DaySummary.hpp"

#include "platform/Base/Json.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

namespace {
Platform::Json eventsJson(const std::vector<DayEvent>& events) {
  Platform::Json json = Platform::Json::array();
  for (const DayEvent& event : events) json.push_back(event.toJson());
  return json;
}
}  // namespace

Platform::Json DaySummary::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["creationDate"] = Platform::toJson(creationDate);
  if (greeting) json["greeting"] = *greeting;
  json["onThisDay"] = onThisDay;
  // An absent list and an empty one stay distinct: absent writes no key, empty writes [].
  if (importantEvents) json["importantEvents"] = eventsJson(*importantEvents);
  if (upcoming) json["upcoming"] = eventsJson(*upcoming);
  json["seen"] = seen;
  json["userID"] = userID;
  json["isEncrypted"] = isEncrypted;
  return json;
}

DaySummary DaySummary::decode(const Platform::Json& json) {
  DaySummary summary;
  summary.id = Platform::optional<std::string>(json, "id").value_or(Platform::UUID().uuidString());
  // The clock stands in for a missing date, so reading the same record twice can give two
  // different dates.
  summary.creationDate = Platform::optional<Platform::Date>(json, "creationDate").value_or(Platform::Date::now());
  summary.greeting = Platform::optional<std::string>(json, "greeting");
  summary.onThisDay = Platform::require<std::string>(json, "onThisDay");
  summary.importantEvents = Platform::optional<std::vector<DayEvent>>(json, "importantEvents");
  summary.upcoming = Platform::optional<std::vector<DayEvent>>(json, "upcoming");
  summary.seen = Platform::valueOr<bool>(json, "seen", true);
  summary.userID = Platform::valueOr<std::string>(json, "userID", "");
  summary.isEncrypted = Platform::valueOr<bool>(json, "isEncrypted", false);
  return summary;
}

}  // namespace Vorna
