/*
 * Copies the five stored collections into shared memory one after another. Each read is awaited
 * first and its result then moved in under the key's lock, so no lock is held while the store
 * works.
 */
#include "app/Sources/Data/Sync/TaskGraphLoad.hpp"

#include <utility>

#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::TaskGraphLoad {

namespace {

template <class T>
void replace(const Platform::SharedKey<T>& key, T value) {
  Platform::Shared shared{key};
  shared.withLock([&](T& current) { current = std::move(value); });
}

}  // namespace

Platform::Async<void> publish(DataManager data, ReadTasks readTasks) {
  replace(SharedKeys::allAreas, co_await data.areaDB->fetchAllAreas());
  replace(SharedKeys::allProjects, co_await data.projectDB->fetchAllProjects());
  replace(SharedKeys::allSections, co_await data.sectionDB->fetchAllSections());
  // The reader is called only here, so a failed read of the areas, projects or sections means that
  // it is never started.
  auto tasks = readTasks();
  replace(SharedKeys::allTasks, co_await std::move(tasks));
  replace(SharedKeys::allTags, co_await data.tagDB->fetchAllTags());
}

}  // namespace Vorna::TaskGraphLoad
