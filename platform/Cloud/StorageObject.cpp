/*
 * Turns the JSON replies of file storage into StorageObject and StorageListPage. Both decoders
 * check that the reply is an object and then read it member by member: an absent or null member
 * leaves its default, one of the wrong type throws JsonError, and names are required. The two
 * helpers hold that rule for text and for lists of text.
 */
#include "platform/Cloud/StorageObject.hpp"

#include <charconv>

#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Separated.hpp"

namespace Platform::Cloud {
namespace {

// A string member, or nothing when absent or null; another type throws.
std::optional<std::string> optionalText(const Json& json, const char* name) {
  const auto found = json.find(name);
  if (found == json.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw JsonError(JsonError::Kind::wrongType, name);
  return found->get<std::string>();
}

std::vector<std::string> textList(const Json& json, const char* name) {
  std::vector<std::string> list;
  const auto found = json.find(name);
  if (found == json.end() || found->is_null()) return list;
  if (!found->is_array()) throw JsonError(JsonError::Kind::wrongType, name);
  for (const auto& entry : *found) {
    // One entry that is not a string refuses the whole list.
    if (!entry.is_string()) throw JsonError(JsonError::Kind::wrongType, name);
    list.push_back(entry.get<std::string>());
  }
  return list;
}

}  // namespace

StorageObject StorageObject::decode(const Json& json) {
  if (!json.is_object()) throw JsonError(JsonError::Kind::wrongType, "object");
  StorageObject object;
  auto name = optionalText(json, "name");
  if (!name || name->empty()) throw JsonError(JsonError::Kind::missing, "name");
  object.name = std::move(*name);
  object.bucket = optionalText(json, "bucket").value_or("");
  object.contentType = optionalText(json, "contentType").value_or("");
  if (const auto size = optionalText(json, "size")) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(size->data(), size->data() + size->size(), value);
    // The whole text must be a number from 0 to the 64-bit limit: "1024" gives 1024, while "",
    // "12a", "-1" and a number too large throw.
    if (error != std::errc() || end != size->data() + size->size() || value < 0) {
      throw JsonError(JsonError::Kind::wrongType, "size");
    }
    object.size = value;
  }
  if (const auto custom = json.find("metadata"); custom != json.end() && !custom->is_null()) {
    if (!custom->is_object()) throw JsonError(JsonError::Kind::wrongType, "metadata");
    for (const auto& [key, value] : custom->items()) {
      // Custom values that are not strings are skipped, not refused.
      if (value.is_string()) object.metadata.emplace(key, value.get<std::string>());
    }
  }
  if (const auto tokens = optionalText(json, "downloadTokens")) object.downloadTokens = separatedPieces(*tokens, ',');
  if (const auto updated = optionalText(json, "updated")) {
    object.updated = ISO8601DateFormatter(true).date(*updated);
    // The second form is tried only when the first cannot read the date; if both fail, `updated`
    // stays empty and the object is still returned.
    if (!object.updated) object.updated = ISO8601DateFormatter(false).date(*updated);
  }
  return object;
}

StorageListPage StorageListPage::decode(const Json& json) {
  if (!json.is_object()) throw JsonError(JsonError::Kind::wrongType, "listing");
  StorageListPage page;
  page.prefixes = textList(json, "prefixes");
  if (const auto items = json.find("items"); items != json.end() && !items->is_null()) {
    if (!items->is_array()) throw JsonError(JsonError::Kind::wrongType, "items");
    for (const auto& item : *items) {
      // An entry that is not an object is reported like one without a name.
      auto name = item.is_object() ? optionalText(item, "name") : std::nullopt;
      if (!name) throw JsonError(JsonError::Kind::missing, "items.name");
      page.items.push_back(std::move(*name));
    }
  }
  page.nextPageToken = optionalText(json, "nextPageToken");
  // An empty token is treated as none, so a caller only has to test whether there is one.
  if (page.nextPageToken && page.nextPageToken->empty()) page.nextPageToken.reset();
  return page;
}

}  // namespace Platform::Cloud
