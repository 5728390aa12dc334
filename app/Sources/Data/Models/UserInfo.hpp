#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// The signed-in user's record.
struct UserInfo {
  std::optional<std::map<std::string, bool>> badges;
  std::optional<std::int64_t> completedTasks;
  std::string email;
  bool hadChanges = true;
  std::string id;
  Platform::Date memberSince;
  std::string nickname;
  std::optional<std::string> recoveryCode;
  std::string userID;  // equal to `id` for every record made here
  std::string userName;

  UserInfo(std::optional<std::map<std::string, bool>> userBadges, std::int64_t completed, std::string userEmail,
           bool changed, std::string userIdentifier, Platform::Date since, std::string userNickname,
           std::optional<std::string> code, std::string name)
      : badges(std::move(userBadges)),
        completedTasks(completed),
        email(std::move(userEmail)),
        hadChanges(changed),
        id(userIdentifier),
        memberSince(since),
        nickname(std::move(userNickname)),
        recoveryCode(std::move(code)),
        userID(std::move(userIdentifier)),
        userName(std::move(name)) {}

  // The record before any user is loaded: empty texts, an empty (present) badge map, 0 completed
  // tasks, pending upload, member since now.
  static UserInfo blank();

  bool operator==(const UserInfo&) const = default;

  // The field names as keys, in declaration order; "badges", "completedTasks" and "recoveryCode"
  // only when present, the other seven required.
  Platform::Json toJson() const;
  static UserInfo decode(const Platform::Json& json);

 private:
  UserInfo() = default;
};

}  // namespace Vorna
