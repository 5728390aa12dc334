/*
 * Turns a search hit into a JSON object and back, with the same keys on both sides. A key renamed
 * in one method has to be renamed in the other, or written hits no longer decode. Reading stops at
 * the first missing or unfit value by throwing.
 */
#include "app/Sources/Data/Calendar/EventUtils/EventSearchHit.hpp"

#include <string_view>

#include "platform/Base/Json.hpp"
#include "platform/Base/JsonError.hpp"

namespace Vorna {

Platform::Json EventSearchHit::toJson(Platform::JsonDateForm dates) const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["eventID"] = eventID;
  json["title"] = title;
  json["notes"] = notes;
  // An absent location leaves the key out instead of writing null; `url` is treated alike.
  if (location) json["location"] = *location;
  json["isRecurring"] = isRecurring;
  json["isAllDay"] = isAllDay;
  json["startDate"] = Platform::toJson(startDate, dates);
  json["endDate"] = Platform::toJson(endDate, dates);
  if (url) json["url"] = *url;
  json["calendarID"] = calendarID;
  json["calendarTitle"] = calendarTitle;
  json["calendarColor"] = calendarColor;
  json["tags"] = tags;
  // The status travels as its raw text, which decode maps back through eventStatusFromRawValue.
  json["status"] = std::string(ZelCore::rawValue(status));
  json["score"] = score;
  json["matchedInTitle"] = matchedInTitle;
  json["matchedInNotes"] = matchedInNotes;
  json["matchedInLocation"] = matchedInLocation;
  return json;
}

// `dates` has to be the form the hit was written with, since the JSON itself does not record which
// one was used.
EventSearchHit EventSearchHit::decode(const Platform::Json& json, Platform::JsonDateForm dates) {
  using Platform::optional;
  using Platform::require;
  Platform::requireObject(json, "event search hit");
  EventSearchHit hit;
  hit.id = require<std::string>(json, "id");
  hit.eventID = require<std::string>(json, "eventID");
  hit.title = require<std::string>(json, "title");
  hit.notes = require<std::string>(json, "notes");
  hit.location = optional<std::string>(json, "location");
  hit.isRecurring = require<bool>(json, "isRecurring");
  hit.isAllDay = require<bool>(json, "isAllDay");
  hit.startDate = Platform::requireDate(json, "startDate", dates);
  hit.endDate = Platform::requireDate(json, "endDate", dates);
  hit.url = optional<std::string>(json, "url");
  hit.calendarID = require<std::string>(json, "calendarID");
  hit.calendarTitle = require<std::string>(json, "calendarTitle");
  hit.calendarColor = require<std::string>(json, "calendarColor");
  hit.tags = require<std::vector<std::string>>(json, "tags");
  const auto status = require<std::string>(json, "status");
  const auto parsed = ZelCore::eventStatusFromRawValue(status);
  // Text that names no known status is refused under the key "status" instead of falling back to
  // `confirmed`, the field's default.
  if (!parsed) throw Platform::JsonError(Platform::JsonError::Kind::wrongType, "status", "unknown event status \"" + status + "\"");
  hit.status = *parsed;
  hit.score = require<double>(json, "score");
  hit.matchedInTitle = require<bool>(json, "matchedInTitle");
  hit.matchedInNotes = require<bool>(json, "matchedInNotes");
  hit.matchedInLocation = require<bool>(json, "matchedInLocation");
  return hit;
}

}  // namespace Vorna
