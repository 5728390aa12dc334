/*
 * Converts a calendar source to and from a JSON object whose single known key names the case, and
 * hashes it. Decoding settles which case is present before it reads any contents, then builds the
 * value through the class's factories.
 */
#include "core/Sources/Models/CalendarSource.hpp"

#include "platform/Base/Json.hpp"

namespace ZelCore {

Platform::Json CalendarSource::toJson() const {
  if (kind_ == Kind::appleCalendar) return Platform::Json{{"appleCalendar", Platform::Json::object()}};
  return Platform::Json{{"googleCalendar", Platform::Json{{"email", email_.value_or("")}}}};
}

CalendarSource CalendarSource::decode(const Platform::Json& json) {
  Platform::requireObject(json);
  const bool hasApple = json.contains("appleCalendar");
  const bool hasGoogle = json.contains("googleCalendar");
  // Equal flags mean neither key or both: false == false and true == true are both refused.
  if (hasApple == hasGoogle) {
    throw Platform::JsonError(Platform::JsonError::Kind::wrongType, "",
                              "Invalid number of keys found, expected one.");
  }
  if (hasApple) {
    // Its contents are not read, but it must be an object.
    Platform::requireObject(json.at("appleCalendar"), "appleCalendar");
    return appleCalendar();
  }
  const auto& payload = json.at("googleCalendar");
  Platform::requireObject(payload, "googleCalendar");
  try {
    return googleCalendar(Platform::require<std::string>(payload, "email"));
  } catch (const Platform::JsonError& error) {
    // The inner error knows only "email"; nesting adds the outer key to it.
    throw error.nestedIn("googleCalendar");
  }
}

}  // namespace ZelCore

std::size_t std::hash<ZelCore::CalendarSource>::operator()(
    const ZelCore::CalendarSource& source) const noexcept {
  // The local store has no address and hashes to 0; a Google source starts from 1, giving 1000003
  // xor the address hash.
  std::size_t seed = static_cast<std::size_t>(source.kind());
  if (source.email()) seed = seed * 1000003u ^ std::hash<std::string>{}(*source.email());
  return seed;
}
