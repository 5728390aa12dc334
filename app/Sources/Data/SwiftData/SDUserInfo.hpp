#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/Sources/Data/Models/UserInfo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Persistence/PersistentModel.hpp"
#include "platform/Persistence/RowReader.hpp"

namespace Vorna::SDSchemaV1 {

// The stored form of the signed-in user's profile. `userID` always equals `id`; badges and the
// completed count are always present; the recovery code is never stored. No JSON form. Equality
// and hashing are the persistent identity.
class SDUserInfo {
 public:
  // `userID` takes `id`; the recovery code stays absent.
  SDUserInfo(std::map<std::string, bool> badges, std::int64_t completedTasks, std::string email, std::string id,
             bool hadChanges, Platform::Date memberSince, std::string nickname, std::string userName);

  static SDUserInfo initFromUserInfo(const UserInfo& info);
  // An empty e-mail address keeps the stored one; absent badges clear them; `hadChanges` becomes
  // false (the caller sets its own flag afterwards).
  void update(const UserInfo& info);
  UserInfo toUserInfo() const;

  static const Platform::EntitySchema& entitySchema();
  Platform::RecordValues persistentValues() const;
  static SDUserInfo fromPersistentValues(const Platform::RecordValues& values);
  // The same, read from a fetched row column by column.
  static SDUserInfo fromStoredRow(Platform::RowReader& row);

  std::map<std::string, bool> badges;
  std::int64_t completedTasks = 0;
  std::string email;
  bool hadChanges = false;
  std::string id;
  Platform::Date memberSince;
  std::string nickname;
  std::optional<std::string> recoveryCode;
  std::string userID;
  std::string userName;

  Platform::PersistentIdentifier persistentModelID = Platform::PersistentIdentifier::makeDetached();

  bool operator==(const SDUserInfo& other) const { return persistentModelID == other.persistentModelID; }
};

}  // namespace Vorna::SDSchemaV1

namespace Vorna {
using SDUserInfo = SDSchemaV1::SDUserInfo;
}

template <>
struct std::hash<Vorna::SDSchemaV1::SDUserInfo> {
  std::size_t operator()(const Vorna::SDSchemaV1::SDUserInfo& info) const noexcept {
    return std::hash<Platform::PersistentIdentifier>{}(info.persistentModelID);
  }
};
