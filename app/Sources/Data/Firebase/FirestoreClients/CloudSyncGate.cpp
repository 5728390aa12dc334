#include "app/Sources/Data/Firebase/FirestoreClients/CloudSyncGate.hpp"

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::CloudSyncGate {

Platform::Async<std::optional<std::string>> syncingUserID() {
  const Platform::Shared cloudSync{SharedKeys::cloudSync};
  if (!cloudSync.value()) {
    co_return std::nullopt;
  }
  const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
  auto asking = auth->currentUserID();
  co_return co_await std::move(asking);
}

}  // namespace Vorna::CloudSyncGate
