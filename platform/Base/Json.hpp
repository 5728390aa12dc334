#pragma once

// Strict readers over ordered JSON. Every read names its key; a failure says whether the key was
// missing, null, or held the wrong type. Include this header from sources only: it is heavy.

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonDateForm.hpp"
#include "platform/Base/JsonError.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Base/UUID.hpp"

namespace Platform {

// Parses text; malformed text throws JsonError{malformed} rather than the library's own error.
Json parseJson(std::string_view text);

// A Date is stored as its seconds since the reference date; the number round-trips exactly.
inline Json toJson(Date date) { return Json(date.timeIntervalSinceReferenceDate()); }
inline Json toJson(const UUID& uuid) { return Json(uuid.uuidString()); }

// How one JSON value becomes a T. Specialise for new leaf types; a type with a static
// `decode(const Json&)` is read through it.
template <class T, class = void>
struct JsonReader;

template <class T>
concept JsonDecodable = requires(const Json& json) {
  { T::decode(json) } -> std::convertible_to<T>;
};

namespace detail {
[[noreturn]] void throwWrongType(std::string_view key, std::string_view expected, const Json& got);
}

template <>
struct JsonReader<std::string> {
  static std::string read(const Json& value, std::string_view key) {
    if (!value.is_string()) detail::throwWrongType(key, "a string", value);
    return value.get_ref<const std::string&>();
  }
};

template <>
struct JsonReader<bool> {
  static bool read(const Json& value, std::string_view key) {
    if (!value.is_boolean()) detail::throwWrongType(key, "a boolean", value);
    return value.get<bool>();
  }
};

template <std::integral T>
  requires(!std::same_as<T, bool>)
struct JsonReader<T> {
  static T read(const Json& value, std::string_view key) {
    if (value.is_number_integer()) {
      if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(v);
      } else {
        const auto v = value.get<std::int64_t>();
        if (std::in_range<T>(v)) return static_cast<T>(v);
      }
      detail::throwWrongType(key, "an integer in range", value);
    }
    if (value.is_number_float()) {
      // Writers that only have doubles send 3.0 for 3; anything with a fraction is not an integer.
      // The bounds are powers of two, exact as doubles: 2^63 itself is already out of range for
      // int64 (a cast of it would be undefined), while every double below it fits.
      const double v = value.get<double>();
      constexpr double limit = static_cast<double>(std::uint64_t{1} << (std::numeric_limits<T>::digits - 1)) * 2.0;
      constexpr double lower = std::numeric_limits<T>::is_signed ? -limit : 0.0;
      if (std::isfinite(v) && std::trunc(v) == v && v >= lower && v < limit) {
        return static_cast<T>(v);
      }
    }
    detail::throwWrongType(key, "an integer", value);
  }
};

template <std::floating_point T>
struct JsonReader<T> {
  static T read(const Json& value, std::string_view key) {
    if (!value.is_number()) detail::throwWrongType(key, "a number", value);
    return value.get<T>();
  }
};

template <>
struct JsonReader<Date> {
  static Date read(const Json& value, std::string_view key) {
    return Date(JsonReader<double>::read(value, key));
  }
};

template <>
struct JsonReader<UUID> {
  static UUID read(const Json& value, std::string_view key);
};

template <>
struct JsonReader<Json> {
  static const Json& read(const Json& value, std::string_view) { return value; }
};

template <class T>
struct JsonReader<std::vector<T>> {
  static std::vector<T> read(const Json& value, std::string_view key) {
    if (!value.is_array()) detail::throwWrongType(key, "an array", value);
    std::vector<T> out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      const std::string elementKey = std::string(key) + "[" + std::to_string(i) + "]";
      if (value[i].is_null()) throw JsonError(JsonError::Kind::null, elementKey);
      out.push_back(JsonReader<T>::read(value[i], elementKey));
    }
    return out;
  }
};

template <JsonDecodable T>
struct JsonReader<T> {
  static T read(const Json& value, std::string_view key) {
    if (!value.is_object() && !value.is_array() && !value.is_string()) {
      detail::throwWrongType(key, "an object", value);
    }
    try {
      return T::decode(value);
    } catch (const JsonError& error) {
      throw error.nestedIn(std::string(key));
    }
  }
};

// Whether `object` is an object at all: readers of fields need one.
void requireObject(const Json& object, std::string_view what = {});

// The value of a key that must be present and not null.
template <class T>
T require(const Json& object, std::string_view key) {
  requireObject(object);
  const auto it = object.find(key);
  if (it == object.end()) throw JsonError(JsonError::Kind::missing, std::string(key));
  if (it->is_null()) throw JsonError(JsonError::Kind::null, std::string(key));
  return JsonReader<T>::read(*it, key);
}

// The value of a key that may be absent; missing and null both read as nothing, a value of the wrong
// type is still an error.
template <class T>
std::optional<T> optional(const Json& object, std::string_view key) {
  requireObject(object);
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  return JsonReader<T>::read(*it, key);
}

// A date in the given form; ISO 8601 text is written in whole seconds, truncated toward the past.
Json toJson(Date date, JsonDateForm form);
// A date of a key in the given form: a number, or ISO 8601 text without fraction digits (text that
// does not read as a date is a wrong type).
Date requireDate(const Json& object, std::string_view key, JsonDateForm form);
std::optional<Date> optionalDate(const Json& object, std::string_view key, JsonDateForm form);

// The value of a key, or `fallback` when it is missing or null.
template <class T>
T valueOr(const Json& object, std::string_view key, T fallback) {
  auto value = optional<T>(object, key);
  return value ? std::move(*value) : std::move(fallback);
}

}  // namespace Platform
