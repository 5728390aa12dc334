#include "app/Sources/Data/SwiftData/UserDatabase.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

Platform::Async<UserInfo> UserDatabase::loadUserInfo() const {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  // The store actor merges several stored records into the one it keeps and removes the others.
  auto reading = db->fetchOrCreateUserInfo();
  auto stored = co_await std::move(reading);
  if (stored) {
    Platform::Shared userInfo{SharedKeys::userInfo};
    userInfo.set(*stored);
    co_return *stored;
  }
  const Platform::Shared auth{SharedKeys::authState};
  const auto state = auth.value();
  const auto now = Platform::Dependency<Platform::DateKey>{}()();
  UserInfo firstRun(std::map<std::string, bool>{}, 0, state ? state->email : std::string(), false, "", now, "",
                    std::nullopt, "");
  auto adding = db->addUserInfo(firstRun);
  co_await std::move(adding);
  co_return firstRun;
}

Platform::Async<void> UserDatabase::saveUserInfo(UserInfo info) const {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  auto updating = db->updateUserInfo(info, true);
  co_await std::move(updating);
  const auto cloud = Platform::Dependency<FirestoreClientKey>{}();
  auto uploading = cloud->userClient->uploadUserInfo(info);
  co_await std::move(uploading);
  Platform::Shared userInfo{SharedKeys::userInfo};
  userInfo.set(std::move(info));
}

}  // namespace Vorna
