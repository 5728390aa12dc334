/*
 * Compares what this computer holds with what the cloud is known to hold, and returns one number
 * for a sign-out to warn with. count() starts from the edit marks, then takes the local ids from
 * localRecords() and, kind by kind, the ids from cachedIDs(), and adds each record that has
 * neither a mark nor a cached document. The queue's own counter is read first and serves as the
 * floor of the result. Nothing here writes: the local databases, the marks and the cloud cache are
 * only read, and a failure on the way leaves the number reached so far.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/UnsentRecords.hpp"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClientKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"
#include "app/Sources/Data/Firebase/UnsentCloudChangesKey.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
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

// One kind's local records: its mark's name, its collection and the ids it holds here (the
// built-in ones, never synced, left out).
struct Held {
  // Must be the very name the edit marks use for the kind, since count() passes it to
  // marks.stamp(); another spelling would find no mark.
  const char* noun;
  const char* collection;
  std::vector<std::string> ids;
};

template <class Records>
std::vector<std::string> idsOf(const Records& records) {
  std::vector<std::string> ids;
  for (const auto& record : records) ids.push_back(record.id);
  return ids;
}

// Each read is awaited into a local before its Held is built: g++ 12 miscompiles an await inside a
// braced initializer, and the optimised program freed memory it never held (a check with the tests
// keeps the form out of the tree).
Platform::Async<std::vector<Held>> localRecords() {
  // A database that is not set up is skipped and adds no Held, so its kind counts for nothing
  // instead of failing the whole count.
  const auto data = Platform::Dependency<DataManagerKey>{}();
  std::vector<Held> held;
  if (data.taskDB) {
    auto reading = data.taskDB->fetchAllTasks();
    auto ids = idsOf(co_await std::move(reading));
    held.push_back({"task", "tasks", std::move(ids)});
  }
  if (data.projectDB) {
    auto reading = data.projectDB->fetchAllProjects();
    auto ids = idsOf(co_await std::move(reading));
    // The built-in projects have no cloud document; left in, each would be missing from the cache
    // and count as unsent for good.
    std::erase_if(ids, [](const std::string& id) { return ProjectDatabase::isBaseProjectID(id); });
    held.push_back({"project", "projects", std::move(ids)});
  }
  if (data.areaDB) {
    auto reading = data.areaDB->fetchAllAreas();
    auto ids = idsOf(co_await std::move(reading));
    std::erase(ids, std::string(AreaDatabase::noAreaID));
    held.push_back({"area", "areas", std::move(ids)});
  }
  if (data.sectionDB) {
    auto reading = data.sectionDB->fetchAllSections();
    auto ids = idsOf(co_await std::move(reading));
    held.push_back({"section", "projectSections", std::move(ids)});
  }
  if (data.tagDB) {
    auto reading = data.tagDB->fetchAllTags();
    auto ids = idsOf(co_await std::move(reading));
    held.push_back({"tag", "tags", std::move(ids)});
  }
  co_return held;
}

// The ids of the collection's documents the cloud database's copy holds for the user.
Platform::Async<std::set<std::string>> cachedIDs(std::string collection, std::string userID) {
  const auto database = CloudDocuments::database();
  // Source::cache answers from the local copy, so counting sends no request to the server.
  auto reading = database->get(CloudDocuments::ownedBy(std::move(collection), userID), Platform::Cloud::Source::cache);
  const auto snapshot = co_await std::move(reading);
  std::set<std::string> ids;
  for (const auto& document : snapshot.documents) ids.insert(document.path.id);
  co_return ids;
}

}  // namespace

Platform::Async<std::uint64_t> count() {
  // Read before anything can throw, so that even a failed count returns at least the waiting
  // writes.
  const std::uint64_t queued = Platform::Shared(SharedKeys::unsentCloudChanges).value();
  std::uint64_t unsent = 0;
  try {
    const auto store = Platform::Dependency<SwiftDataKey>{}();
    if (!store) co_return queued;
    const RecordEditMarks& marks = store->editMarks();
    unsent = marks.count();
    const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
    auto asking = auth->currentUserID();
    const auto userID = co_await std::move(asking);
    if (userID) {
      auto reading = localRecords();
      const auto held = co_await std::move(reading);
      for (const auto& kind : held) {
        // When each id of the kind has a mark, marks.count() already covers them and the cache
        // need not be read. This also holds for a kind without records, as all_of is true for an
        // empty list.
        if (std::ranges::all_of(kind.ids, [&](const std::string& id) { return marks.stamp(kind.noun, id).has_value(); })) {
          continue;
        }
        auto looking = cachedIDs(kind.collection, *userID);
        const auto cached = co_await std::move(looking);
        for (const auto& id : kind.ids) {
          // A marked record is passed over here because it is in the starting number already. With
          // marks on a and b, and a, b, c, d held here but only d cached, the count goes from 2 to
          // 3, for c.
          if (!cached.contains(id) && !marks.stamp(kind.noun, id)) ++unsent;
        }
      }
    }
  } catch (const std::exception& error) {
    logger().error("Could not count the unsent records: {}", Platform::priv(std::string(error.what())));
  }
  // The two numbers can describe the same records, so the larger is taken and not the sum: 3
  // unsent records and 5 queued writes give 5.
  co_return std::max(unsent, queued);
}

}  // namespace Vorna::UnsentRecords
