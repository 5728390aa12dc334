/*
 * Decides at each call whether cloud work may go ahead and for whom, by checking the setting first
 * and then the session.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/CloudSyncGate.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreHelper.hpp"

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna::CloudSyncGate {

Platform::Async<std::optional<std::string>> syncingUserID() {
  // With the setting off, the auth client is not asked at all.
  if (!FirestoreHelper::isCloudSyncEnabled()) {
    co_return std::nullopt;
  }
  const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
  auto asking = auth->currentUserID();
  co_return co_await std::move(asking);
}

}  // namespace Vorna::CloudSyncGate
