#include "app/Sources/Data/Firebase/FirestoreClients/RecordDocument.hpp"

#include <algorithm>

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

Platform::Json jsonOf(const Value& value, const std::string& key) {
  if (value.is<std::nullptr_t>()) return nullptr;
  if (const auto* flag = value.get<bool>()) return *flag;
  if (const auto* integer = value.get<std::int64_t>()) return *integer;
  if (const auto* number = value.get<double>()) return *number;
  if (const auto* stamp = value.get<Timestamp>()) return Platform::toJson(stamp->date());
  if (const auto* text = value.get<std::string>()) return *text;
  if (const auto* values = value.get<Array>()) {
    Platform::Json list = Platform::Json::array();
    for (const auto& element : *values) list.push_back(jsonOf(element, key));
    return list;
  }
  if (const auto* map = value.get<Map>()) return record(*map);
  throw Platform::JsonError(Platform::JsonError::Kind::wrongType, key);
}

}  // namespace

Map fields(const Platform::Json& record, std::initializer_list<std::string_view> dateKeys) {
  Map map;
  for (const auto& [key, element] : record.items()) map.emplace(key, valueOf(element, isDateKey(key, dateKeys), dateKeys));
  return map;
}

Platform::Json record(const Map& fields) {
  Platform::Json json = Platform::Json::object();
  for (const auto& [key, value] : fields) json[key] = jsonOf(value, key);
  return json;
}

}  // namespace Vorna::RecordDocument
