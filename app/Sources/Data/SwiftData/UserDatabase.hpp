#pragma once

#include "app/Sources/Data/Models/UserInfo.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

// The user's record, kept in step in the local store, the shared key "userInfo" and the user's
// cloud document. Keeps no state.
class UserDatabase {
 public:
  const Platform::Logger logger{"UserDatabase"};

  // The stored record — the one the store actor keeps when several are stored (the signed-in
  // user's, merged) — published into "userInfo". With none stored, a first-run record (e-mail of
  // "authState", nothing completed) is stored and returned without publishing.
  [[nodiscard]] Platform::Async<UserInfo> loadUserInfo() const;
  // Updates the stored record with the same id (marked changed), uploads it, then publishes it.
  [[nodiscard]] Platform::Async<void> saveUserInfo(UserInfo info) const;
};

}  // namespace Vorna
