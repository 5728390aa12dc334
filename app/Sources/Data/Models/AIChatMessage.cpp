/*
 * Writes a chat message to JSON and reads it back under the same keys, with origin as the one
 * optional field.
 */
#include "app/Sources/Data/Models/AIChatMessage.hpp"

#include "platform/Base/Json.hpp"

namespace Vorna {

Platform::Json AIChatMessage::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = Platform::toJson(id);
  json["text"] = text;
  json["isFromUser"] = isFromUser;
  json["date"] = Platform::toJson(date);
  // A message without an origin gets no key at all, which decode reads back as none.
  if (origin) json["origin"] = std::string(rawValue(*origin));
  return json;
}

AIChatMessage AIChatMessage::decode(const Platform::Json& json) {
  std::optional<MessageOrigin> origin;
  if (const auto text = Platform::optional<std::string>(json, "origin")) {
    origin = messageOriginFromRawValue(*text);
    // An origin text that is present but unknown fails the whole decode instead of passing for a
    // message without one. This happens before the required keys are read.
    if (!origin) throw Platform::JsonError(Platform::JsonError::Kind::malformed, "origin", "unknown origin \"" + *text + "\"");
  }
  return AIChatMessage(Platform::require<Platform::UUID>(json, "id"), Platform::require<std::string>(json, "text"),
                       Platform::require<bool>(json, "isFromUser"), Platform::require<Platform::Date>(json, "date"),
                       origin);
}

}  // namespace Vorna
