#pragma once

#include <functional>

#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::TaskGraphLoad {

// Gives the task list to publish (the store's, or one read ahead of time); throws when it
// cannot be read.
using ReadTasks = std::function<Platform::Async<Platform::IdentifiedArray<ZelCore::TaskDo>>()>;

// The local store's areas, projects, sections, tasks and tags into "allAreas" … "allTags", in
// that order. Each collection is written as soon as its own read succeeded; the first failed
// read is thrown, so the collections before it are new and the failed one and the later ones
// keep their values. A failed task read is such a failure, never an empty list.
[[nodiscard]] Platform::Async<void> publish(DataManager data, ReadTasks readTasks);

}  // namespace Vorna::TaskGraphLoad
