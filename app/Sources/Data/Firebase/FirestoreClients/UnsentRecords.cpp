#include "app/Sources/Data/Firebase/FirestoreClients/UnsentRecords.hpp"

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClientKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClientKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"
#include "app/Sources/Data/Firebase/UnsentCloudChangesKey.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::UnsentRecords {

namespace {

const Platform::Logger& logger() {
  static const Platform::Logger instance{"UnsentRecords"};
  return instance;
}

// A task counts when the cache holds no copy of it or an older one: the task pull sends exactly
// those. The stamp alone is compared, so sealed fields need no opening.
Platform::Async<std::uint64_t> unsentTasks(std::string userID) {
  std::map<std::string, std::optional<Platform::Date>> cached;
  try {
    const auto database = CloudDocuments::database();
    auto reading = database->get(CloudDocuments::ownedBy("tasks", userID), Platform::Cloud::Source::cache);
    const auto snapshot = co_await std::move(reading);
    for (const auto& document : snapshot.documents) {
      try {
        cached.insert_or_assign(document.path.id, TaskDocument::decode(document.fields).updatedAt);
      } catch (const std::exception&) {
        // Held but unreadable here: the pull leaves its local copy alone, so it is not counted.
        cached.insert_or_assign(document.path.id, std::nullopt);
      }
    }
  } catch (const std::exception& error) {
    logger().info("Could not read the cached tasks: {}", Platform::priv(std::string(error.what())));
  }
  const auto taskDB = Platform::Dependency<DataManagerKey>{}().taskDB;
  if (!taskDB) co_return 0;
  auto fetching = taskDB->fetchAllTasks();
  const auto local = co_await std::move(fetching);
  std::uint64_t unsent = 0;
  for (const auto& task : local) {
    const auto copy = cached.find(task.id);
    if (copy == cached.end()) {
      ++unsent;
    } else if (copy->second && task.updatedAt && *task.updatedAt > *copy->second) {
      ++unsent;
    }
  }
  co_return unsent;
}

}  // namespace

Platform::Async<std::uint64_t> count() {
  std::uint64_t unsent = Platform::Shared(SharedKeys::unsentCloudChanges).value();
  try {
    const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
    auto asking = auth->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return unsent;
    const auto clients = Platform::Dependency<FirestoreClientKey>{}();
    std::vector<Platform::Async<std::size_t>> kinds;
    if (clients && clients->areaClient) kinds.push_back(clients->areaClient->countUnsent());
    if (clients && clients->projectClient) kinds.push_back(clients->projectClient->countUnsent());
    if (clients && clients->projectSectionClient) kinds.push_back(clients->projectSectionClient->countUnsent());
    if (clients && clients->tagsClient) kinds.push_back(clients->tagsClient->countUnsent());
    for (auto& kind : kinds) {
      const std::size_t counted = co_await std::move(kind);
      unsent += counted;
    }
    auto counting = unsentTasks(*userID);
    const std::uint64_t tasks = co_await std::move(counting);
    unsent += tasks;
  } catch (const std::exception& error) {
    logger().error("Could not count the unsent records: {}", Platform::priv(std::string(error.what())));
  }
  co_return unsent;
}

}  // namespace Vorna::UnsentRecords
