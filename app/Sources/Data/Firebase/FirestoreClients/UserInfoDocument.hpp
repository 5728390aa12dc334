#pragma once

#include <string>

#include "app/Sources/Data/Models/UserInfo.hpp"
#include "platform/Cloud/Value.hpp"

namespace Vorna {

// A document of "users": the profile's ten fields under their own names, "badges",
// "completedTasks" and "recoveryCode" only when present, "memberSince" a timestamp. Other
// devices read and write the same documents.
struct UserInfoDocument {
  static Platform::Cloud::Map encode(const UserInfo& info);
  // Throws Platform::JsonError naming the first missing or mistyped field; unknown keys are ignored.
  static UserInfo decode(const Platform::Cloud::Map& fields);
};

// A document of the read-only "apiKeys": a service key's name and the key.
struct ApiKeyDocument {
  std::string id;
  std::string key;

  static ApiKeyDocument decode(const Platform::Cloud::Map& fields);  // both keys required
};

}  // namespace Vorna
