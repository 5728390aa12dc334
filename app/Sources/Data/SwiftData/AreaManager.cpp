/*
 * Keeps the user's areas in step across the local store, the cloud and the shared list "allAreas".
 * A local save writes the store first, then the cloud, then the shared list, and an exception
 * stops the sequence where it stands. Loading also repairs: it removes a stored copy of the
 * built-in area and closes gaps in the numbering. Changes arriving from the cloud take a shorter
 * path that skips the upload, and deleting an area goes on to the projects filed under it.
 */
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"

#include <algorithm>
#include <vector>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Persistence/ModelContext.hpp"
#include "platform/Persistence/Predicate.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

using ZelCore::Area;

namespace {

std::shared_ptr<ModelActorDatabase> areaStore() { return Platform::Dependency<SwiftDataKey>{}(); }
std::shared_ptr<const AreaFirestoreClient> areaCloud() { return Platform::Dependency<FirestoreClientKey>{}()->areaClient; }

}  // namespace

Area AreaDatabase::builtInArea() {
  Area area(ZelCore::Color::systemBlue().hexString(), "", "square.on.square.intersection.dashed", noAreaID, 0, true,
            false, "No Area");
  area.hadChanges = true;
  return area;
}

Platform::Async<Platform::IdentifiedArray<Area>> AreaDatabase::fetchAllAreas() const {
  const auto db = areaStore();
  auto reading = db->fetchAreas();
  auto stored = co_await std::move(reading);
  if (std::any_of(stored.begin(), stored.end(), [](const Area& a) { return a.id == noAreaID; })) {
    auto removing = db->deleteArea(noAreaID);
    co_await std::move(removing);
  }
  std::vector<Area> areas;
  areas.reserve(stored.size() + 1);
  // Numbering starts at 1 because the built-in area holds 0. Stored indexes 1, 4, 5 become 1, 2,
  // 3: the first area is left alone, the other two are saved and uploaded.
  std::int64_t position = 1;
  for (auto& area : stored) {
    // The list was read before the removal above, so the built-in area can still be in it;
    // skipping it here also keeps it from using up a position.
    if (area.id == noAreaID) continue;
    // Only a renumbered area is saved, and only its index, in one turn of the store and while the
    // area still stands where this read found it; only the index goes up. A whole copy would
    // overwrite what another computer changed in the area meanwhile, here or in the cloud.
    if (area.index != position) {
      auto saving = db->run([id = area.id, readIndex = area.index, position](Platform::ModelContext& context) {
        auto records = context.fetch(Platform::FetchDescriptor<SDArea>(Platform::Property("id") == id));
        if (records.empty() || records.front().index != readIndex) return false;
        auto& record = records.front();
        record.index = position;
        record.hadChanges = true;
        context.change(record);
        context.save();
        return true;
      });
      if (co_await std::move(saving)) {
        // The copy in hand follows the store only after a successful save, so a refused
        // renumbering leaves the area with the index it was read with.
        area.index = position;
        area.hadChanges = true;
        Platform::Shared(SharedKeys::allAreas).upsert(area);
        auto uploading = areaCloud()->uploadIndex(area.id, position);
        co_await std::move(uploading);
      }
    }
    ++position;
    areas.push_back(std::move(area));
  }
  // Matters when a renumbering was refused: an area that kept index 5 at position 2, followed by
  // one at 3, gives 1, 5, 3 and has to move back. Otherwise the indexes already ascend.
  std::stable_sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return a.index < b.index; });
  // Inserted after the sort, so the built-in area comes first whatever the stored indexes are.
  areas.insert(areas.begin(), builtInArea());
  co_return Platform::IdentifiedArray<Area>(std::move(areas));
}

Platform::Async<std::optional<Area>> AreaDatabase::fetchArea(std::string id) const {
  auto looking = areaStore()->fetchArea(std::move(id));
  co_return co_await std::move(looking);
}

Platform::Async<void> AreaDatabase::addArea(Area area) const {
  const auto db = areaStore();
  auto looking = db->fetchArea(area.id);
  if (co_await std::move(looking)) {
    auto updating = updateArea(std::move(area));
    co_await std::move(updating);
    co_return;
  }
  // Comes after the lookup because an update does not raise the number of areas, and before the
  // first write so that a refusal leaves store, cloud and shared list untouched.
  auto validating = WorkspaceLimitValidator::validateAreaCount({area});
  co_await std::move(validating);
  auto adding = db->addArea(area);
  co_await std::move(adding);
  auto uploading = areaCloud()->uploadArea(area);
  co_await std::move(uploading);
  Platform::Shared(SharedKeys::allAreas).append(std::move(area));
}

// The store and the cloud get copies; the area is moved only in the last step, when nothing here
// needs it any more.
Platform::Async<void> AreaDatabase::updateArea(Area area) const {
  auto writing = areaStore()->updateArea(area);
  co_await std::move(writing);
  auto uploading = areaCloud()->uploadArea(area);
  co_await std::move(uploading);
  Platform::Shared(SharedKeys::allAreas).upsert(std::move(area));
}

Platform::Async<void> AreaDatabase::deleteArea(std::string id) const {
  const auto db = areaStore();
  // Deleted here before the store lets it go: an upload still on its way finds it so and queues
  // nothing (ModelActorDatabase::unlessDeletedHere).
  if (id != noAreaID) db->editMarks().deleted("area", id, Platform::Dependency<Platform::DateKey>{}()());
  auto deleting = db->deleteArea(id);
  co_await std::move(deleting);
  auto cloudDeleting = areaCloud()->deleteArea(id);
  co_await std::move(cloudDeleting);
  Platform::Shared(SharedKeys::allAreas).remove(id);
  const auto projects = Platform::Dependency<DataManagerKey>{}().projectDB;
  // This call also returns the projects filed under the area, and the loop below deletes exactly
  // those.
  auto renumbering = projects->reorderProjectsInArea(id);
  const auto filed = co_await std::move(renumbering);
  for (const auto& project : filed) {
    auto projectDeleting = projects->deleteProject(project.id);
    co_await std::move(projectDeleting);
  }
  auto saving = db->save();
  co_await std::move(saving);
}

// Writes to the store directly instead of through addArea or updateArea, which would send the area
// straight back to the cloud it came from, and in addArea's case apply the limit.
Platform::Async<void> AreaDatabase::applyRemoteArea(Area area) const {
  const auto db = areaStore();
  auto looking = db->fetchArea(area.id);
  if (co_await std::move(looking)) {
    auto updating = db->updateArea(area);
    co_await std::move(updating);
  } else {
    auto adding = db->addArea(area);
    co_await std::move(adding);
  }
  Platform::Shared(SharedKeys::allAreas).upsert(std::move(area));
}

// Unlike deleteArea, this makes no call to the cloud and leaves the projects alone. The shared
// list is emptied last, so it keeps its content if the store fails first.
Platform::Async<void> AreaDatabase::deleteAllAreas() const {
  const auto db = areaStore();
  auto reading = db->fetchAreas();
  const auto stored = co_await std::move(reading);
  for (const auto& area : stored) {
    auto deleting = db->deleteArea(area.id);
    co_await std::move(deleting);
  }
  auto saving = db->save();
  co_await std::move(saving);
  Platform::Shared(SharedKeys::allAreas).set({});
}

Platform::Async<void> AreaDatabase::syncLocalChanges() const {
  auto loading = fetchAllAreas();
  const auto areas = co_await std::move(loading);
  const auto client = areaCloud();
  // An area renumbered by the load has had its index uploaded already; here it goes up once more
  // as a whole.
  for (const auto& area : areas) {
    auto uploading = client->uploadArea(area);
    co_await std::move(uploading);
  }
}

}  // namespace Vorna
