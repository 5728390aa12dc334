/*
 * Writes a notification request to JSON and reads it back, leaving the content and the trigger to
 * their own converters.
 */
#include "platform/Notifications/NotificationRequest.hpp"

#include "platform/Base/Json.hpp"

namespace Platform {

Json NotificationRequest::toJson() const {
  Json json = Json::object();
  json["identifier"] = identifier;
  json["content"] = content.toJson();
  if (trigger) json["trigger"] = Platform::toJson(*trigger);
  return json;
}

NotificationRequest NotificationRequest::decode(const Json& json) {
  NotificationRequest request;
  request.identifier = require<std::string>(json, "identifier");
  request.content = require<NotificationContent>(json, "content");
  // A missing key and an explicit null both leave the trigger unset; toJson simply omits the key.
  if (const auto it = json.find("trigger"); it != json.end() && !it->is_null()) {
    try {
      request.trigger = decodeNotificationTrigger(*it);
    } catch (const JsonError& error) {
      throw error.nestedIn("trigger");
    }
  }
  return request;
}

}  // namespace Platform
