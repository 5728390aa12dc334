#pragma once

#include <memory>

#include "app/Sources/Data/Models/UserInfo.hpp"
#include "platform/Concurrency/Async.hpp"

namespace Vorna {

// The user's own document (collection "users"). Does nothing while nobody is signed in.
class UserInfoFirestoreClient {
 public:
  virtual ~UserInfoFirestoreClient() = default;

  // Writes a copy of the record, merged, as the signed-in user's document; the caller's record is
  // not changed.
  [[nodiscard]] virtual Platform::Async<void> uploadUserInfo(UserInfo info) const = 0;

  // Nobody signed in: nothing is sent. Signed in: this build has no cloud database and fails with
  // FirestoreError unavailable.
  static std::shared_ptr<UserInfoFirestoreClient> live();
};

}  // namespace Vorna
