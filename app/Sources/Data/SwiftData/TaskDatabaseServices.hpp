#pragma once

// The services the task store resolves at the moment of use (sources of the task store only).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/Storage/StorageClient.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

// A task's stored record as one turn of the store read it, with the store's count of its task
// writes then: while that count stays, a read in a later turn would give the same record.
struct StoredTaskRead {
  SDTaskDo record;
  std::uint64_t taskWrites = 0;
};

}  // namespace Vorna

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

// The stored record of the task with this id (the first, as every read by id takes), in one turn.
inline Platform::Async<std::shared_ptr<const StoredTaskRead>> readStoredTask(std::string id) {
  return store()->run([id = std::move(id)](Platform::ModelContext& context) -> std::shared_ptr<const StoredTaskRead> {
    auto records = context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id") == id));
    if (records.empty()) return nullptr;
    return std::make_shared<const StoredTaskRead>(
        StoredTaskRead{std::move(records.front()), context.writeCount<SDTaskDo>()});
  });
}

}  // namespace Vorna::TaskDatabaseServices
