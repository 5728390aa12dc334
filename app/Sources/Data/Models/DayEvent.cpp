/*
 * Turns one item of a day summary into a JSON object and back, passing the texts through as they
 * are whether or not they are marked encrypted.
 */
#include "app/Sources/Data/Models/DayEvent.hpp"

#include "platform/Base/Json.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

Platform::Json DayEvent::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["title"] = title;
  json["description"] = description;
  if (emoji) json["emoji"] = *emoji;
  json["isEncrypted"] = isEncrypted;
  return json;
}

DayEvent DayEvent::decode(const Platform::Json& json) {
  DayEvent event;
  // An item stored without an id gets a new one on each reading, so two readings of it compare
  // unequal.
  event.id = Platform::optional<std::string>(json, "id").value_or(Platform::UUID().uuidString());
  event.title = Platform::require<std::string>(json, "title");
  event.description = Platform::require<std::string>(json, "description");
  event.emoji = Platform::optional<std::string>(json, "emoji");
  event.isEncrypted = Platform::valueOr<bool>(json, "isEncrypted", false);
  return event;
}

}  // namespace Vorna
