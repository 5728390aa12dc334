/*
 * Maps a notification choice to its lead time, its label, its JSON form and its hash. One table of
 * case names serves both writing and reading, so the two cannot drift apart. The reader looks up
 * the table's names in the object, demands a single match and then takes a value from the payload
 * for the custom case alone. The hash has to stay in step with the equality in the header.
 */
#include "app/Sources/Data/Models/EventNotificationType.hpp"

#include <array>
#include <utility>

#include "core/Sources/Utils/Hashing.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace Vorna {

namespace {
using Kind = EventNotificationType::Kind;

// These names are the stored JSON keys, so renaming one makes records already saved under it
// unreadable. A new case needs an entry here, or it would be written as "custom".
constexpr std::array<std::pair<Kind, std::string_view>, 5> caseNames{{
    {Kind::startOfEvent, "startOfEvent"},
    {Kind::fiveMinutesBefore, "fiveMinutesBefore"},
    {Kind::tenMinutesBefore, "tenMinutesBefore"},
    {Kind::fifteenMinutesBefore, "fifteenMinutesBefore"},
    {Kind::custom, "custom"},
}};

std::string_view caseName(Kind kind) {
  for (const auto& [candidate, name] : caseNames) {
    if (candidate == kind) return name;
  }
  return "custom";
}
}  // namespace

double EventNotificationType::secondsBeforeStart() const {
  switch (kind) {
    case Kind::startOfEvent: return 0.0;
    case Kind::fiveMinutesBefore: return 300.0;
    case Kind::tenMinutesBefore: return 600.0;
    case Kind::fifteenMinutesBefore: return 900.0;
    case Kind::custom: return customSeconds;
  }
  return 0.0;
}

std::string EventNotificationType::label() const {
  switch (kind) {
    case Kind::startOfEvent: return Platform::localized("At start of event");
    case Kind::fiveMinutesBefore: return Platform::localized("5 minutes before");
    case Kind::tenMinutesBefore: return Platform::localized("10 minutes before");
    case Kind::fifteenMinutesBefore: return Platform::localized("15 minutes before");
    // The text counts minutes: 1200 seconds is passed as 20.0.
    case Kind::custom: return Platform::localizedFormat("Custom (%lf minutes before)", customSeconds / 60.0);
  }
  return {};
}

Platform::Json EventNotificationType::toJson() const {
  Platform::Json payload = Platform::Json::object();
  if (kind == Kind::custom) payload["_0"] = customSeconds;
  Platform::Json json = Platform::Json::object();
  json[std::string(caseName(kind))] = std::move(payload);
  return json;
}

void EventNotificationType::encode(Platform::Json& out) const { out = toJson(); }

EventNotificationType EventNotificationType::decode(const Platform::Json& json) {
  Platform::requireObject(json);
  const Platform::Json* found = nullptr;
  Kind kind = Kind::custom;
  int count = 0;
  for (const auto& [candidate, name] : caseNames) {
    const auto it = json.find(name);
    // Unknown keys are passed over, and the search goes on after a match so that two known names
    // give a count of 2 and are rejected below.
    if (it == json.end()) continue;
    ++count;
    found = &*it;
    kind = candidate;
  }
  if (count != 1) {
    throw Platform::JsonError(Platform::JsonError::Kind::wrongType, "", "Invalid number of keys found, expected one.");
  }
  // `found` is set from here on; with no match it would still be null, so the count must be
  // checked first.
  const std::string key(caseName(kind));
  if (!found->is_object()) Platform::detail::throwWrongType(key, "an object", *found);
  if (kind != Kind::custom) return EventNotificationType(kind);
  try {
    return custom(Platform::require<double>(*found, "_0"));
  } catch (const Platform::JsonError& error) {
    // Adds the case name to the error, so it tells which member the bad payload belongs to.
    throw error.nestedIn(key);
  }
}

}  // namespace Vorna

std::size_t std::hash<Vorna::EventNotificationType>::operator()(const Vorna::EventNotificationType& type) const noexcept {
  const auto position = static_cast<std::size_t>(type.kind);
  // Equality ignores the seconds of a fixed case, so they must stay out of the hash as well.
  if (type.kind != Vorna::EventNotificationType::Kind::custom) return std::hash<std::size_t>{}(position);
  const double seconds = type.customSeconds == 0.0 ? 0.0 : type.customSeconds;  // -0 hashes as 0
  std::size_t seed = position;
  ZelCore::hashCombine(seed, seconds);
  return seed;
}
