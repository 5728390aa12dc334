#pragma once

// The services the task store resolves at the moment of use (sources of the task store only).

#include <memory>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/Storage/StorageClient.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna::TaskDatabaseServices {

inline std::shared_ptr<ModelActorDatabase> store() { return Platform::Dependency<SwiftDataKey>{}(); }
inline DataManager dataManager() { return Platform::Dependency<DataManagerKey>{}(); }
inline std::shared_ptr<const TaskFirestoreClient> taskCloud() {
  return Platform::Dependency<FirestoreClientKey>{}()->taskClient;
}
inline std::shared_ptr<const StorageClient> storage() { return Platform::Dependency<StorageClientKey>{}(); }
inline std::shared_ptr<const FirebaseAuthClient> auth() { return Platform::Dependency<FirebaseAuthClientKey>{}(); }
inline std::shared_ptr<const AppTracker> tracker() { return Platform::Dependency<AppTrackerKey>{}(); }
// The current moment, read anew at each call.
inline Platform::Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

}  // namespace Vorna::TaskDatabaseServices
