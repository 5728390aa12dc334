/*
 * Converts one palette entry to and from a JSON object of two strings, which are kept as given,
 * with no check that they are colours.
 */
#include "app/Sources/Data/Models/GoogleCalendarColorDefinition.hpp"

#include "platform/Base/Json.hpp"

namespace Vorna {

Platform::Json GoogleCalendarColorDefinition::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["background"] = background;
  json["foreground"] = foreground;
  return json;
}

GoogleCalendarColorDefinition GoogleCalendarColorDefinition::decode(const Platform::Json& json) {
  return {Platform::require<std::string>(json, "background"), Platform::require<std::string>(json, "foreground")};
}

}  // namespace Vorna
