#pragma once

// How a shared key's value becomes JSON and back, for app storage and file keys.
//
// Supported as they stand: bool, integers, floating point, std::string, Date (seconds since the
// reference date, as a number), UUID (its upper-case text), std::optional (null when empty),
// std::vector and IdentifiedArray (arrays), std::map / std::unordered_map from std::string
// (objects), and any type with `void encode(Json&) const` and `static T decode(const Json&)`.
// An enumeration stored as its raw text uses SharedRawValueCoding (below) as its key's codec;
// other types get a full specialisation of SharedCoding, declared before the key that uses it.
//
// This header stays light: it names Json only by reference and reaches the JSON library through
// the functions of `detail::sharedJson`, defined in the layer's sources.

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonError.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Platform {

namespace detail::sharedJson {
void setNull(Json& out);
void setBool(Json& out, bool value);
void setInteger(Json& out, std::int64_t value);
void setUnsigned(Json& out, std::uint64_t value);
void setDouble(Json& out, double value);
void setString(Json& out, std::string_view value);
void makeArray(Json& out);
Json& pushBack(Json& array);
void makeObject(Json& out);
Json& member(Json& object, std::string_view key);

bool isNull(const Json& in);
bool readBool(const Json& in);
std::int64_t readInteger(const Json& in);
std::uint64_t readUnsigned(const Json& in);
double readDouble(const Json& in);
std::string readString(const Json& in);
std::size_t arraySize(const Json& in);  // throws JsonError when `in` is not an array
const Json& arrayElement(const Json& in, std::size_t index);
// The object's members in order; throws JsonError when `in` is not an object.
std::vector<std::pair<std::string, const Json*>> objectMembers(const Json& in);
[[noreturn]] void outOfRange(const Json& in);
}  // namespace detail::sharedJson

template <class T>
struct SharedCoding;

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsIdentifiedArray : std::false_type {};
template <class T>
struct IsIdentifiedArray<IdentifiedArray<T>> : std::true_type {};
template <class T>
struct IsTextMap : std::false_type {};
template <class T, class C, class A>
struct IsTextMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T, class H, class E, class A>
struct IsTextMap<std::unordered_map<std::string, T, H, E, A>> : std::true_type {};

template <class T>
concept SelfEncoding = requires(const T& value, Json& out) { value.encode(out); };
template <class T>
concept SelfDecoding = requires(const Json& in) {
  { T::decode(in) } -> std::convertible_to<T>;
};

// Reads one element, naming its place in the error when it does not decode.
template <class T>
T decodeNested(const Json& in, const std::string& place) {
  try {
    return SharedCoding<T>::decode(in);
  } catch (const JsonError& error) {
    throw error.nestedIn(place);
  }
}
}  // namespace detail

template <class T>
struct SharedCoding {
  static void encode(const T& value, Json& out) {
    namespace json = detail::sharedJson;
    if constexpr (std::same_as<T, bool>) {
      json::setBool(out, value);
    } else if constexpr (std::integral<T> && std::is_signed_v<T>) {
      json::setInteger(out, static_cast<std::int64_t>(value));
    } else if constexpr (std::integral<T>) {
      json::setUnsigned(out, static_cast<std::uint64_t>(value));
    } else if constexpr (std::floating_point<T>) {
      json::setDouble(out, static_cast<double>(value));
    } else if constexpr (std::same_as<T, std::string>) {
      json::setString(out, value);
    } else if constexpr (std::same_as<T, Date>) {
      json::setDouble(out, value.timeIntervalSinceReferenceDate());
    } else if constexpr (std::same_as<T, UUID>) {
      json::setString(out, value.uuidString());
    } else if constexpr (detail::IsOptional<T>::value) {
      if (value) {
        SharedCoding<typename T::value_type>::encode(*value, out);
      } else {
        json::setNull(out);
      }
    } else if constexpr (detail::IsVector<T>::value || detail::IsIdentifiedArray<T>::value) {
      json::makeArray(out);
      for (const auto& element : value) {
        SharedCoding<typename T::value_type>::encode(element, json::pushBack(out));
      }
    } else if constexpr (detail::IsTextMap<T>::value) {
      json::makeObject(out);
      for (const auto& [key, element] : value) {
        SharedCoding<typename T::mapped_type>::encode(element, json::member(out, key));
      }
    } else if constexpr (detail::SelfEncoding<T>) {
      value.encode(out);
    } else {
      static_assert(detail::SelfEncoding<T>, "no JSON coding for this type: specialise SharedCoding");
    }
  }

  static T decode(const Json& in) {
    namespace json = detail::sharedJson;
    if constexpr (std::same_as<T, bool>) {
      return json::readBool(in);
    } else if constexpr (std::integral<T> && std::is_signed_v<T>) {
      const auto value = json::readInteger(in);
      if (!std::in_range<T>(value)) json::outOfRange(in);
      return static_cast<T>(value);
    } else if constexpr (std::integral<T>) {
      const auto value = json::readUnsigned(in);
      if (!std::in_range<T>(value)) json::outOfRange(in);
      return static_cast<T>(value);
    } else if constexpr (std::floating_point<T>) {
      return static_cast<T>(json::readDouble(in));
    } else if constexpr (std::same_as<T, std::string>) {
      return json::readString(in);
    } else if constexpr (std::same_as<T, Date>) {
      return Date(json::readDouble(in));
    } else if constexpr (std::same_as<T, UUID>) {
      auto uuid = UUID::fromString(json::readString(in));
      if (!uuid) throw JsonError(JsonError::Kind::malformed, "", "not a UUID");
      return *uuid;
    } else if constexpr (detail::IsOptional<T>::value) {
      if (json::isNull(in)) return std::nullopt;
      return SharedCoding<typename T::value_type>::decode(in);
    } else if constexpr (detail::IsVector<T>::value || detail::IsIdentifiedArray<T>::value) {
      using Element = typename T::value_type;
      const std::size_t count = json::arraySize(in);
      std::vector<Element> elements;
      elements.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        elements.push_back(
            detail::decodeNested<Element>(json::arrayElement(in, i), "[" + std::to_string(i) + "]"));
      }
      if constexpr (detail::IsVector<T>::value) {
        return T(std::make_move_iterator(elements.begin()), std::make_move_iterator(elements.end()));
      } else {
        return T(std::move(elements));
      }
    } else if constexpr (detail::IsTextMap<T>::value) {
      T out;
      for (const auto& [key, element] : json::objectMembers(in)) {
        out.insert_or_assign(key, detail::decodeNested<typename T::mapped_type>(*element, key));
      }
      return out;
    } else if constexpr (detail::SelfDecoding<T>) {
      return T::decode(in);
    } else {
      static_assert(detail::SelfDecoding<T>, "no JSON coding for this type: specialise SharedCoding");
    }
  }
};

// How a key's value is written to and read from JSON: SharedCoding's, unless the key gives another.
template <class T>
struct SharedCodec {
  void (*encode)(const T&, Json&) = &SharedCoding<T>::encode;
  T (*decode)(const Json&) = &SharedCoding<T>::decode;
};

// The coding of a value stored as its raw text, typically an enumeration: `toRaw(value)` gives the
// text, `fromRaw(text)` the value or nothing for a text it does not know (which then reads as a
// value that cannot be decoded, so the key's default is used).
//   inline constexpr auto plannerLayout = SharedKey<PlannerLayout>::appStorage(
//       "plannerLayout", [] { return PlannerLayout::week; },
//       &SharedRawValueCoding<PlannerLayout, [](PlannerLayout l) { return rawValue(l); },
//                             [](std::string_view t) { return plannerLayoutFromRawValue(t); }>::codec);
template <class T, auto toRaw, auto fromRaw>
struct SharedRawValueCoding {
  static void encode(const T& value, Json& out) { detail::sharedJson::setString(out, std::string_view(toRaw(value))); }
  static T decode(const Json& in) {
    const std::string text = detail::sharedJson::readString(in);
    std::optional<T> value = fromRaw(std::string_view(text));
    if (!value) throw JsonError(JsonError::Kind::malformed, "", "unknown raw value \"" + text + "\"");
    return *std::move(value);
  }
  static constexpr SharedCodec<T> codec{&encode, &decode};
};

}  // namespace Platform
