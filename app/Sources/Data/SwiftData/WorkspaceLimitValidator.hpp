#pragma once

#include <vector>

#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Platform {
class ModelContext;
}

namespace Vorna {

struct WorkspaceLimitMemo;

// The workspace limits, checked before a change is written: 25 areas per user, 50 open projects per
// area, 500 open tasks per project. Each check is given the records about to be written (new ones
// or changed copies of stored ones), counts what the store would hold once they are, and throws
// WorkspaceLimitError when a count would pass its limit (every count is tested, also one the
// given records do not touch). It writes nothing; an empty list returns at once; store errors
// reach the caller unchanged. The store actor comes from the `swiftData` dependency.
struct WorkspaceLimitValidator {
  WorkspaceLimitValidator() = delete;

  [[nodiscard]] static Platform::Async<void> validateAreaCount(std::vector<ZelCore::Area> areas);
  [[nodiscard]] static Platform::Async<void> validateProjectsPerArea(std::vector<ZelCore::Project> projects);
  // Runs on every task save, so it reads per-list counts and the stored copies of the given tasks
  // only, never every stored task.
  [[nodiscard]] static Platform::Async<void> validateTasksPerProject(std::vector<ZelCore::TaskDo> tasks);
  // The same check made in a turn of the store actor the caller already holds, on its context and
  // with the actor's memo (ModelActorDatabase::workspaceLimitMemo), so that a save can test and
  // write in one turn.
  static void checkTasksPerProject(Platform::ModelContext& context, WorkspaceLimitMemo& memo,
                                   const std::vector<ZelCore::TaskDo>& tasks);
  // The check of one task whose stored copy the caller read in this turn (null when none is
  // stored), without reading that copy again.
  static void checkTaskPerProject(Platform::ModelContext& context, WorkspaceLimitMemo& memo,
                                  const ZelCore::TaskDo& task, const ZelCore::TaskDo* stored);
};

}  // namespace Vorna
