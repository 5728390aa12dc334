/*
 * Builds the two forms of the task client: a live one that forwards to the task store of the
 * current data manager, and a test one made of unimplemented placeholders that carry the key's
 * name. Building the live client resolves nothing; the lookups happen when an operation is called.
 * Adding also needs the store actor, which wraps the work in an undo group, and updating also
 * reads the clock.
 */
#include "app/Sources/Data/SwiftData/TaskDatabaseClient.hpp"

#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

#include <memory>
#include <utility>

namespace Vorna {

namespace {

// The data manager and the store actor are looked up afresh on every call, so the client always
// works on the current values of their keys.
std::shared_ptr<TaskDatabase> currentTaskDB() { return Platform::Dependency<DataManagerKey>{}().taskDB; }

// The parameters are taken by value because a coroutine keeps them in its frame, where they
// outlast the caller's own strings.
Platform::Async<void> addTaskAsStep(std::string id, std::optional<ZelCore::TaskDo> task, std::string projectID,
                                    std::optional<std::string> sectionID) {
  auto taskDB = currentTaskDB();
  auto db = Platform::Dependency<SwiftDataKey>{}();
  // The closure holds its own reference to the task store. It is not mutable, so its captures are
  // const and reach addTask unchanged.
  auto adding = db->withUndoGroup("Add Task", [taskDB, id = std::move(id), task = std::move(task),
                                                projectID = std::move(projectID), sectionID = std::move(sectionID)] {
    return taskDB->addTask(id, task, projectID, sectionID, true);
  });
  // Awaiting here keeps `db` alive in the frame until the group has finished, and lets an error
  // reach the caller.
  co_await std::move(adding);
}

}  // namespace

TaskDatabaseClient TaskDatabaseClient::liveValue() {
  TaskDatabaseClient client;
  client.addTask = addTaskAsStep;
  client.completeTask = [](std::string id) { return currentTaskDB()->setCompletion(std::move(id)); };
  client.deleteTask = [](std::string id) { return currentTaskDB()->deleteTask(std::move(id)); };
  client.deleteTasks = [](std::vector<std::string> ids) { return currentTaskDB()->deleteTasks(std::move(ids)); };
  client.fetchTask = [](std::string id) { return currentTaskDB()->fetchTask(std::move(id)); };
  client.updateTask = [](ZelCore::TaskDo task) {
    // The first call yields the clock, the second the moment, read before the store is asked.
    const auto now = Platform::Dependency<Platform::DateKey>{}()();
    return currentTaskDB()->updateTask(std::move(task), now);
  };
  return client;
}

TaskDatabaseClient TaskDatabaseClient::testValue() {
  using ZelCore::TaskDo;
  TaskDatabaseClient client;
  client.addTask = Platform::unimplemented<Platform::Async<void>(std::string, std::optional<TaskDo>, std::string,
                                                                 std::optional<std::string>)>(TaskDatabaseKey::name);
  client.completeTask = Platform::unimplemented<Platform::Async<void>(std::string)>(TaskDatabaseKey::name);
  client.deleteTask = Platform::unimplemented<Platform::Async<void>(std::string)>(TaskDatabaseKey::name);
  client.deleteTasks = Platform::unimplemented<Platform::Async<void>(std::vector<std::string>)>(TaskDatabaseKey::name);
  client.fetchTask =
      Platform::unimplemented<Platform::Async<std::optional<TaskDo>>(std::string)>(TaskDatabaseKey::name);
  client.updateTask = Platform::unimplemented<Platform::Async<void>(TaskDo)>(TaskDatabaseKey::name);
  return client;
}

}  // namespace Vorna
