#pragma once

#include <string>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

struct CloudPlatform;

// Removes what an account left in the cloud before the account itself goes: the user's documents
// in every collection the program writes, the one-per-user documents (usage, assistant memory and
// chat) and the stored files below "users/<id>/". Waits up to a minute for the server; a write
// still queued then, or a service that cannot be reached, throws AuthError{networkError}, and
// anything refused throws its error, so the account is kept.
struct AccountDataRemoval {
  static constexpr int serverWaitSeconds = 60;

  [[nodiscard]] static Platform::Async<void> run(const CloudPlatform& cloud, std::string userID);

  AccountDataRemoval() = delete;
};

}  // namespace Vorna
