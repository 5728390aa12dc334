/*
 * Translates a user profile to and from the field map of its cloud document, and reads a service
 * key's document. Absence is kept in both directions: an optional value that is not set gets no
 * key, and a missing key comes back as not set instead of as a default.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/UserInfoDocument.hpp"

#include "platform/Base/JsonError.hpp"
#include "platform/Cloud/FieldReaders.hpp"

namespace Vorna {

using Platform::Cloud::Map;
using Platform::Cloud::readField;
using Platform::Cloud::readOptionalField;
using Platform::Cloud::Timestamp;

Map UserInfoDocument::encode(const UserInfo& info) {
  Map fields;
  // An empty badge map is still written, as an empty map; only an unset one leaves the key out.
  if (info.badges) {
    Map badges;
    for (const auto& [name, held] : *info.badges) badges.emplace(name, held);
    fields.emplace("badges", std::move(badges));
  }
  if (info.completedTasks) fields.emplace("completedTasks", *info.completedTasks);
  fields.emplace("email", info.email);
  fields.emplace("hadChanges", info.hadChanges);
  fields.emplace("id", info.id);
  fields.emplace("memberSince", Timestamp::fromDate(info.memberSince));
  fields.emplace("nickname", info.nickname);
  if (info.recoveryCode) fields.emplace("recoveryCode", *info.recoveryCode);
  fields.emplace("userID", info.userID);
  fields.emplace("userName", info.userName);
  return fields;
}

UserInfo UserInfoDocument::decode(const Map& fields) {
  std::optional<std::map<std::string, bool>> badges;
  if (const auto stored = readOptionalField<Map>(fields, "badges")) {
    badges.emplace();
    for (const auto& [name, value] : *stored) {
      const bool* held = value.get<bool>();
      // One mistyped badge fails the whole profile, and the error names it by its path: a number
      // under "early" is reported as "badges.early".
      if (!held) throw Platform::JsonError(Platform::JsonError::Kind::wrongType, "badges." + name);
      badges->emplace(name, *held);
    }
  }
  const auto completed = readOptionalField<std::int64_t>(fields, "completedTasks");
  UserInfo info(std::move(badges), completed.value_or(0), readField<std::string>(fields, "email"),
                readField<bool>(fields, "hadChanges"), readField<std::string>(fields, "id"),
                readField<Timestamp>(fields, "memberSince").date(), readField<std::string>(fields, "nickname"),
                readOptionalField<std::string>(fields, "recoveryCode"), readField<std::string>(fields, "userName"));
  // The constructor was given 0 for a missing count; this puts the absence back, so encoding the
  // profile again does not add a "completedTasks" of 0.
  info.completedTasks = completed;
  info.userID = readField<std::string>(fields, "userID");
  return info;
}

ApiKeyDocument ApiKeyDocument::decode(const Map& fields) {
  return {readField<std::string>(fields, "id"), readField<std::string>(fields, "key")};
}

}  // namespace Vorna
