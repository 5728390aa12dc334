/*
 * Carries tags to and from JSON with their identity and dates, while the hash looks at name and
 * colour alone.
 */
#include "core/Sources/Models/UserTag.hpp"

#include "core/Sources/Utils/Hashing.hpp"
#include "platform/Base/Json.hpp"

namespace ZelCore {

Platform::Json UserTag::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["name"] = name;
  json["color"] = color;
  json["createdAt"] = Platform::toJson(createdAt);
  // An absent date leaves the key out instead of writing null, and decode reads it as optional, so
  // the absence survives a round trip.
  if (updatedAt) json["updatedAt"] = Platform::toJson(*updatedAt);
  return json;
}

UserTag UserTag::decode(const Platform::Json& json) {
  UserTag tag(Platform::require<std::string>(json, "id"), Platform::require<std::string>(json, "name"),
              Platform::require<std::string>(json, "color"), Platform::require<Platform::Date>(json, "createdAt"));
  tag.updatedAt = Platform::optional<Platform::Date>(json, "updatedAt");
  return tag;
}

}  // namespace ZelCore

std::size_t std::hash<ZelCore::UserTag>::operator()(const ZelCore::UserTag& tag) const noexcept {
  // The id stays out: two tags with different ids but equal name and colour compare equal and so
  // must hash alike.
  std::size_t seed = std::hash<std::string>{}(tag.name);
  ZelCore::hashCombine(seed, tag.color);
  return seed;
}
