#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Base/Date.hpp"

namespace Platform {

// The kinds of value a stored property can hold. Dates are kept as the exact double of
// Platform::Date (REAL), so equal stamps stay equal after a round trip; lists and maps are kept as
// JSON text.
enum class PropertyType { text, integer, boolean, date, textList, textBoolMap };

using TextList = std::vector<std::string>;
using TextBoolMap = std::map<std::string, bool>;

// One property's value; std::monostate is "absent" (SQL NULL), allowed only for optional properties.
using PropertyValue = std::variant<std::monostate, bool, std::int64_t, Date, std::string, TextList, TextBoolMap>;

// One record's values, in the order of its entity's properties.
using RecordValues = std::vector<PropertyValue>;

// Writing model fields into values and back. `persistentValue(x)` accepts every stored C++ type
// (int is widened to int64) and std::optional of it; `fromPersistentValue<T>(v)` reads one back and
// throws std::bad_variant_access for a value of another kind (the engine never hands one out).
inline PropertyValue persistentValue(bool value) { return value; }
inline PropertyValue persistentValue(std::int64_t value) { return value; }
inline PropertyValue persistentValue(int value) { return static_cast<std::int64_t>(value); }
inline PropertyValue persistentValue(Date value) { return value; }
inline PropertyValue persistentValue(std::string value) { return value; }
inline PropertyValue persistentValue(const char* value) { return std::string(value); }
inline PropertyValue persistentValue(TextList value) { return value; }
inline PropertyValue persistentValue(TextBoolMap value) { return value; }
template <class T>
PropertyValue persistentValue(std::optional<T> value) {
  if (!value) return std::monostate{};
  return persistentValue(std::move(*value));
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
T fromPersistentValue(const PropertyValue& value) {
  if constexpr (IsOptional<T>::value) {
    if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
    return fromPersistentValue<typename T::value_type>(value);
  } else {
    return std::get<T>(value);
  }
}

}  // namespace Platform
