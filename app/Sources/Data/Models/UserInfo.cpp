/*
 * Makes the blank user record and converts records to and from JSON. `decode` fills a local record
 * field by field and returns it at the end, so an exception on the way leaves the caller no
 * half-filled record.
 */
#include "app/Sources/Data/Models/UserInfo.hpp"

#include "platform/Base/Json.hpp"

namespace Vorna {

UserInfo UserInfo::blank() {
  // The fifth argument sets both `id` and `userID`. The empty map and the 0 count as present, so
  // `toJson` writes both, while the `nullopt` recovery code gets no key.
  return UserInfo(std::map<std::string, bool>{}, 0, "", true, "", Platform::Date::now(), "", std::nullopt, "");
}

Platform::Json UserInfo::toJson() const {
  Platform::Json json = Platform::Json::object();
  if (badges) {
    Platform::Json object = Platform::Json::object();
    for (const auto& [name, value] : *badges) object[name] = value;
    json["badges"] = std::move(object);
  }
  if (completedTasks) json["completedTasks"] = *completedTasks;
  json["email"] = email;
  json["hadChanges"] = hadChanges;
  json["id"] = id;
  json["memberSince"] = Platform::toJson(memberSince);
  json["nickname"] = nickname;
  if (recoveryCode) json["recoveryCode"] = *recoveryCode;
  json["userID"] = userID;
  json["userName"] = userName;
  return json;
}

UserInfo UserInfo::decode(const Platform::Json& json) {
  UserInfo user;
  if (const auto badges = Platform::optional<Platform::Json>(json, "badges")) {
    // An absent key leaves `badges` as `nullopt`, whereas an empty object becomes an empty map;
    // the two records compare as different.
    if (!badges->is_object()) Platform::detail::throwWrongType("badges", "an object", *badges);
    std::map<std::string, bool> values;
    for (const auto& [name, value] : badges->items()) {
      // Hands the reader the dotted place of the value, for example "badges.first" for an entry
      // named "first".
      values.insert_or_assign(name, Platform::JsonReader<bool>::read(value, "badges." + name));
    }
    user.badges = std::move(values);
  }
  user.completedTasks = Platform::optional<std::int64_t>(json, "completedTasks");
  user.email = Platform::require<std::string>(json, "email");
  user.hadChanges = Platform::require<bool>(json, "hadChanges");
  user.id = Platform::require<std::string>(json, "id");
  user.memberSince = Platform::require<Platform::Date>(json, "memberSince");
  user.nickname = Platform::require<std::string>(json, "nickname");
  user.recoveryCode = Platform::optional<std::string>(json, "recoveryCode");
  // Read from its own key and not compared with `id`, so a stored record in which they differ
  // keeps both values.
  user.userID = Platform::require<std::string>(json, "userID");
  user.userName = Platform::require<std::string>(json, "userName");
  return user;
}

}  // namespace Vorna
