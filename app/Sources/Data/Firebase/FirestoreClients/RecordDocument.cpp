#include "app/Sources/Data/Firebase/FirestoreClients/RecordDocument.hpp"

#include <algorithm>
#include <optional>

#include "platform/Base/Json.hpp"
#include "platform/Base/JsonError.hpp"

namespace Vorna::RecordDocument {

namespace {

using Platform::Cloud::Array;
using Platform::Cloud::Map;
using Platform::Cloud::Timestamp;
using Platform::Cloud::Value;

bool isDateKey(std::string_view key, std::initializer_list<std::string_view> dateKeys) {
  return std::ranges::find(dateKeys, key) != dateKeys.end();
}

Value valueOf(const Platform::Json& json, bool isDate, std::initializer_list<std::string_view> dateKeys) {
  if (isDate && json.is_number()) {
    return Timestamp::fromDate(Platform::Date(json.get<double>()));
  }
  if (json.is_null()) return nullptr;
  if (json.is_boolean()) return json.get<bool>();
  if (json.is_number_integer()) return json.get<std::int64_t>();
  if (json.is_number()) return json.get<double>();
  if (json.is_string()) return json.get<std::string>();
  if (json.is_array()) {
    Array values;
    values.reserve(json.size());
    for (const auto& element : json) values.push_back(valueOf(element, false, dateKeys));
    return values;
  }
  Map map;
  for (const auto& [key, element] : json.items()) map.emplace(key, valueOf(element, isDateKey(key, dateKeys), dateKeys));
  return map;
}

Platform::Json recordOf(const Map& fields, std::initializer_list<std::string_view> dateKeys);

// Nothing for a value of a kind no record holds (bytes, a reference, a geo point, or a list that
// holds one): the key is left out, so a field another client added never makes the record
// unreadable. A known key of such a kind then reads as missing.
std::optional<Platform::Json> jsonOf(const Value& value, const std::string& key,
                                     std::initializer_list<std::string_view> dateKeys) {
  if (value.is<std::nullptr_t>()) return nullptr;
  if (isDateKey(key, dateKeys) && !value.is<Timestamp>()) throw Platform::JsonError(Platform::JsonError::Kind::wrongType, key);
  if (const auto* flag = value.get<bool>()) return *flag;
  if (const auto* integer = value.get<std::int64_t>()) return *integer;
  if (const auto* number = value.get<double>()) return *number;
  if (const auto* stamp = value.get<Timestamp>()) {
    if (!stamp->isWithinRange()) {
      throw Platform::JsonError(Platform::JsonError::Kind::malformed, key, "a timestamp outside the years 0001-9999");
    }
    return Platform::toJson(stamp->date());
  }
  if (const auto* text = value.get<std::string>()) return *text;
  if (const auto* values = value.get<Array>()) {
    Platform::Json list = Platform::Json::array();
    for (const auto& element : *values) {
      auto json = jsonOf(element, key, dateKeys);
      if (!json) return std::nullopt;
      list.push_back(std::move(*json));
    }
    return list;
  }
  if (const auto* map = value.get<Map>()) return recordOf(*map, dateKeys);
  return std::nullopt;
}

Platform::Json recordOf(const Map& fields, std::initializer_list<std::string_view> dateKeys) {
  Platform::Json json = Platform::Json::object();
  for (const auto& [key, value] : fields) {
    if (auto element = jsonOf(value, key, dateKeys)) json[key] = std::move(*element);
  }
  return json;
}

// An upper bound of a value's encoded size: each message's tag and length prefix at their
// largest, each scalar at its widest form.
std::size_t encodedBytesAtMost(const Value& value);

std::size_t encodedBytesAtMost(const Map& fields) {
  std::size_t bytes = 0;
  for (const auto& [key, value] : fields) bytes += 16 + key.size() + encodedBytesAtMost(value);
  return bytes;
}

std::size_t encodedBytesAtMost(const Value& value) {
  constexpr std::size_t framing = 8;
  if (const auto* text = value.get<std::string>()) return framing + text->size();
  if (const auto* bytes = value.get<Platform::Cloud::Bytes>()) return framing + bytes->data.size();
  if (const auto* reference = value.get<Platform::Cloud::Reference>()) return framing + reference->name.size();
  if (const auto* values = value.get<Array>()) {
    std::size_t bytes = framing;
    for (const auto& element : *values) bytes += framing + encodedBytesAtMost(element);
    return bytes;
  }
  if (const auto* map = value.get<Map>()) return framing + encodedBytesAtMost(*map);
  return framing + 24;  // null, flag, integer, number, timestamp, geo point
}

}  // namespace

bool fitsInOneDocument(const Map& fields) {
  // The document's name (project, database and path) beside the fields.
  constexpr std::size_t nameAtMost = 512;
  constexpr std::size_t serviceLimit = 1024 * 1024 - 4;
  return nameAtMost + encodedBytesAtMost(fields) <= serviceLimit;
}

Map fields(const Platform::Json& record, std::initializer_list<std::string_view> dateKeys) {
  Map map;
  for (const auto& [key, element] : record.items()) map.emplace(key, valueOf(element, isDateKey(key, dateKeys), dateKeys));
  return map;
}

Platform::Json record(const Map& fields, std::initializer_list<std::string_view> dateKeys) {
  return recordOf(fields, dateKeys);
}

}  // namespace Vorna::RecordDocument
