/*
 * Turns a search hit into a JSON object and reads it back. Dates go through a writer or reader
 * function the caller may choose, and a hit survives the round trip only when the two agree on the
 * form. Optional fields are left out when absent and may be missing or null when read; the other
 * keys are written even when their value is empty, because reading requires them. A key changed in
 * one direction has to change in the other.
 */
#include "app/Sources/Data/TaskUtils/TaskSearchHit.hpp"

#include "platform/Base/Json.hpp"

namespace Vorna::TaskUtils {

namespace {

// Absence is settled before the reader is called, so a DateReader never sees null and need not
// handle it. The key is passed along for its error messages.
std::optional<Platform::Date> optionalDate(const Platform::Json& json, std::string_view key,
                                           TaskSearchHit::DateReader readDate) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  return readDate(*it, key);
}

}  // namespace

// This is the counterpart of defaultDateReader; the two must keep to one form, since toJson and
// decode use them when no function is given.
Platform::Json TaskSearchHit::defaultDateWriter(Platform::Date date) { return Platform::toJson(date); }

Platform::Date TaskSearchHit::defaultDateReader(const Platform::Json& value, std::string_view key) {
  return Platform::JsonReader<Platform::Date>::read(value, key);
}

Platform::Json TaskSearchHit::toJson(DateWriter writeDate) const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["title"] = title;
  json["notes"] = notes;
  json["done"] = done;
  if (priority) json["priority"] = *priority;
  if (startDate) json["startDate"] = writeDate(*startDate);
  if (endDate) json["endDate"] = writeDate(*endDate);
  if (deadline) json["deadline"] = writeDate(*deadline);
  if (reminder) json["reminder"] = writeDate(*reminder);
  json["sectionID"] = sectionID;
  json["projectID"] = projectID;
  json["projectTitle"] = projectTitle;
  json["projectIcon"] = projectIcon;
  json["projectColor"] = projectColor;
  json["tags"] = tags;
  // Starting from an array rather than a bare value makes a hit without attachments write an empty
  // list, which decode accepts.
  auto attachmentList = Platform::Json::array();
  for (const auto& attachment : attachments) attachmentList.push_back(attachment.toJson());
  json["attachments"] = std::move(attachmentList);
  json["score"] = score;
  json["matchedInTitle"] = matchedInTitle;
  json["matchedInNotes"] = matchedInNotes;
  return json;
}

TaskSearchHit TaskSearchHit::decode(const Platform::Json& json, DateReader readDate) {
  // The shape is checked first, since the lookups by key below make sense only on an object.
  Platform::requireObject(json, "TaskSearchHit");
  TaskSearchHit hit;
  hit.id = Platform::require<std::string>(json, "id");
  hit.title = Platform::require<std::string>(json, "title");
  hit.notes = Platform::require<std::string>(json, "notes");
  hit.done = Platform::require<bool>(json, "done");
  hit.priority = Platform::optional<std::int64_t>(json, "priority");
  hit.startDate = optionalDate(json, "startDate", readDate);
  hit.endDate = optionalDate(json, "endDate", readDate);
  hit.deadline = optionalDate(json, "deadline", readDate);
  hit.reminder = optionalDate(json, "reminder", readDate);
  hit.sectionID = Platform::require<std::string>(json, "sectionID");
  hit.projectID = Platform::require<std::string>(json, "projectID");
  hit.projectTitle = Platform::require<std::string>(json, "projectTitle");
  hit.projectIcon = Platform::require<std::string>(json, "projectIcon");
  hit.projectColor = Platform::require<std::string>(json, "projectColor");
  hit.tags = Platform::require<std::vector<std::string>>(json, "tags");
  hit.attachments = Platform::require<std::vector<ZelCore::Attachment>>(json, "attachments");
  // The score and the match flags are taken as written: the query and the moment they came from
  // are not part of the document, so they cannot be worked out again.
  hit.score = Platform::require<double>(json, "score");
  hit.matchedInTitle = Platform::require<bool>(json, "matchedInTitle");
  hit.matchedInNotes = Platform::require<bool>(json, "matchedInNotes");
  return hit;
}

}  // namespace Vorna::TaskUtils
