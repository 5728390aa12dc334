/*
 * Carries the tray's writes to the data manager's task and section stores. The functions are
 * coroutines that share no state of their own: a call looks up the data manager, starts one store
 * operation with its arguments and awaits it. liveValue hands them out as plain function pointers.
 */
#include "app/Sources/Navigation/MacTray/MacTrayStore.hpp"

#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

namespace {

// Here and below the parameters come by value and move on into the store's call: a reference could
// dangle once the coroutine suspends.
Platform::Async<void> addTask(std::string id, ZelCore::TaskDo task, std::string projectID) {
  const DataManager data = Platform::Dependency<DataManagerKey>{}();
  auto adding = data.taskDB->addTaskUndoable(std::move(id), std::move(task), std::move(projectID), std::nullopt, true);
  co_await std::move(adding);
}

Platform::Async<void> moveTasks(std::vector<std::string> ids, std::string projectID) {
  const DataManager data = Platform::Dependency<DataManagerKey>{}();
  auto moving = data.taskDB->moveTaskUndoable(std::move(ids), std::move(projectID));
  co_await std::move(moving);
}

Platform::Async<void> deleteTasks(std::vector<std::string> ids) {
  const DataManager data = Platform::Dependency<DataManagerKey>{}();
  auto deleting = data.taskDB->deleteTasks(std::move(ids));
  co_await std::move(deleting);
}

Platform::Async<std::optional<ZelCore::ProjectSection>> createSection(std::string projectID) {
  const DataManager data = Platform::Dependency<DataManagerKey>{}();
  auto creating = data.sectionDB->createSection(std::move(projectID));
  co_return co_await std::move(creating);
}

}  // namespace

// The braces fill the fields by position, so this order follows their declaration in MacTrayStore.
MacTrayStore MacTrayStoreKey::liveValue() { return {&addTask, &moveTasks, &deleteTasks, &createSection}; }

}  // namespace Vorna
