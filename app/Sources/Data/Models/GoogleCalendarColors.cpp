/*
 * Converts the fetched palette to and from JSON. Both colour maps go through one pair of helpers,
 * which translate between a map by colour id and an object with one member per id. Reading is all
 * or nothing: one bad entry throws and no palette is returned.
 */
#include "app/Sources/Data/Models/GoogleCalendarColors.hpp"

#include "platform/Base/Json.hpp"

namespace Vorna {

namespace {
Platform::Json paletteJson(const std::map<std::string, GoogleCalendarColorDefinition>& palette) {
  Platform::Json json = Platform::Json::object();
  for (const auto& [id, definition] : palette) json[id] = definition.toJson();
  return json;
}

std::map<std::string, GoogleCalendarColorDefinition> readPalette(const Platform::Json& json, const std::string& key) {
  const auto& object = Platform::require<Platform::Json>(json, key);
  // An empty object passes and gives an empty map; an array or a string is refused.
  if (!object.is_object()) Platform::detail::throwWrongType(key, "an object", object);
  std::map<std::string, GoogleCalendarColorDefinition> palette;
  for (const auto& [id, definition] : object.items()) {
    try {
      palette.insert_or_assign(id, GoogleCalendarColorDefinition::decode(definition));
    } catch (const Platform::JsonError& error) {
      // Passes on the entry's path, "event.11" for id 11 of `event`, so the bad entry can be
      // found.
      throw error.nestedIn(key + "." + id);
    }
  }
  return palette;
}
}  // namespace

Platform::Json GoogleCalendarColors::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["kind"] = kind;
  json["updated"] = updated;
  json["calendar"] = paletteJson(calendar);
  json["event"] = paletteJson(event);
  return json;
}

void GoogleCalendarColors::encode(Platform::Json& out) const { out = toJson(); }

GoogleCalendarColors GoogleCalendarColors::decode(const Platform::Json& json) {
  GoogleCalendarColors colors;
  colors.kind = Platform::require<std::string>(json, "kind");
  colors.updated = Platform::require<std::string>(json, "updated");
  colors.calendar = readPalette(json, "calendar");
  colors.event = readPalette(json, "event");
  return colors;
}

}  // namespace Vorna
