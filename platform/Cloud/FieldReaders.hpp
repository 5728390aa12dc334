#pragma once

#include "platform/Base/JsonError.hpp"
#include "platform/Cloud/Value.hpp"

#include <optional>
#include <string_view>
#include <type_traits>

namespace Platform::Cloud {

// Strict readers of a document's fields: a missing key, a null and a value of another kind are
// three different errors (JsonError's kinds, named by key); unknown keys are ignored. References
// and geo points are a wrong type for every reader; a timestamp outside the years 0001-9999 (which
// the service never holds) is malformed.
//   auto title = readField<std::string>(fields, "title");
//   auto due = readOptionalField<Timestamp>(fields, "dueDate");   // absent or null: nullopt
namespace FieldReading {
template <class T>
const T& checked(const T& value, std::string_view key) {
  if constexpr (std::is_same_v<T, Timestamp>) {
    if (!value.isWithinRange()) {
      throw JsonError(JsonError::Kind::malformed, std::string(key), "a timestamp outside the years 0001-9999");
    }
  }
  return value;
}
}  // namespace FieldReading

template <class T>
const T& readField(const Map& fields, std::string_view key) {
  const auto entry = fields.find(key);
  if (entry == fields.end()) {
    throw JsonError(JsonError::Kind::missing, std::string(key));
  }
  if (entry->second.is<std::nullptr_t>()) {
    throw JsonError(JsonError::Kind::null, std::string(key));
  }
  const T* value = entry->second.get<T>();
  if (!value) {
    throw JsonError(JsonError::Kind::wrongType, std::string(key));
  }
  return FieldReading::checked(*value, key);
}

template <class T>
std::optional<T> readOptionalField(const Map& fields, std::string_view key) {
  const auto entry = fields.find(key);
  if (entry == fields.end() || entry->second.is<std::nullptr_t>()) {
    return std::nullopt;
  }
  const T* value = entry->second.get<T>();
  if (!value) {
    throw JsonError(JsonError::Kind::wrongType, std::string(key));
  }
  return FieldReading::checked(*value, key);
}

}  // namespace Platform::Cloud
