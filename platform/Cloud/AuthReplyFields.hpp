#pragma once

// What the readers of the identity and token services' replies share: the reply as a JSON object
// and its fields, each missing or malformed one an AuthError{internalError}. Sources only: it
// includes the JSON library.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Json.hpp"
#include "platform/Cloud/AuthError.hpp"

namespace Platform::Cloud::authReply {


// A token's lifetime is at most a day; a longer one is read as a day, so a planted reply cannot
// keep a token from ever being refreshed.
inline constexpr std::int64_t longestLifetimeSeconds = 24 * 3600;

inline Json replyObject(std::string_view body) {
  Json json = Json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw AuthError::malformedReply();
  return json;
}

inline std::optional<std::string> stringAt(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

inline std::string requiredString(const Json& object, const char* name) {
  auto value = stringAt(object, name);
  if (!value || value->empty()) throw AuthError::malformedReply();
  return std::move(*value);
}

inline std::optional<std::int64_t> integerText(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

inline std::chrono::seconds lifetime(const Json& object, const char* name) {
  const auto text = stringAt(object, name);
  const auto seconds = text ? integerText(*text) : std::nullopt;
  if (!seconds || *seconds < 0) throw AuthError::malformedReply();
  return std::chrono::seconds(std::min(*seconds, longestLifetimeSeconds));
}

inline std::optional<Date> millisecondsDate(const Json& object, const char* name) {
  const auto text = stringAt(object, name);
  const auto milliseconds = text ? integerText(*text) : std::nullopt;
  if (!milliseconds) return std::nullopt;
  return Date::fromTimeIntervalSince1970(static_cast<double>(*milliseconds) / 1000.0);
}

}  // namespace Platform::Cloud::authReply
