/*
 * Converts a notification's content to a JSON object and back under the same keys, with decode
 * rejecting an unknown interruption level or a payload that is not an object.
 */
#include "platform/Notifications/NotificationContent.hpp"

#include "platform/Base/Json.hpp"

namespace Platform {

Json NotificationContent::toJson() const {
  Json json = Json::object();
  json["title"] = title;
  json["subtitle"] = subtitle;
  json["body"] = body;
  // An unset sound or badge leaves its key out, so an absent badge stays distinct from a badge of
  // 0.
  if (sound) json["sound"] = sound->name;
  if (badge) json["badge"] = *badge;
  json["interruptionLevel"] = std::string(rawValue(interruptionLevel));
  json["categoryIdentifier"] = categoryIdentifier;
  json["threadIdentifier"] = threadIdentifier;
  json["userInfo"] = userInfo;
  return json;
}

NotificationContent NotificationContent::decode(const Json& json) {
  NotificationContent content;
  content.title = valueOr<std::string>(json, "title", {});
  content.subtitle = valueOr<std::string>(json, "subtitle", {});
  content.body = valueOr<std::string>(json, "body", {});
  if (auto sound = optional<std::string>(json, "sound")) content.sound = NotificationSound{*sound};
  content.badge = optional<int>(json, "badge");
  // Without the key the level stays active; an unknown name throws instead of falling back to it.
  if (auto level = optional<std::string>(json, "interruptionLevel")) {
    const auto parsed = notificationInterruptionLevelFromRawValue(*level);
    if (!parsed) throw JsonError(JsonError::Kind::wrongType, "interruptionLevel");
    content.interruptionLevel = *parsed;
  }
  content.categoryIdentifier = valueOr<std::string>(json, "categoryIdentifier", {});
  content.threadIdentifier = valueOr<std::string>(json, "threadIdentifier", {});
  // A missing or null payload keeps the default empty object, while an array or a string, for
  // example, throws, so userInfo is an object after decoding.
  if (const auto it = json.find("userInfo"); it != json.end() && !it->is_null()) {
    if (!it->is_object()) throw JsonError(JsonError::Kind::wrongType, "userInfo");
    content.userInfo = *it;
  }
  return content;
}

}  // namespace Platform
