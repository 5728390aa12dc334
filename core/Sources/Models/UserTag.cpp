#include "core/Sources/Models/UserTag.hpp"

#include "platform/Base/Json.hpp"

namespace ZelCore {

Platform::Json UserTag::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["name"] = name;
  json["color"] = color;
  json["createdAt"] = Platform::toJson(createdAt);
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
  const std::size_t name = std::hash<std::string>{}(tag.name);
  return name ^ (std::hash<std::string>{}(tag.color) + 0x9e3779b97f4a7c15ULL + (name << 6) + (name >> 2));
}
