#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The task operations views and reducers need most, as a dependency client (key `taskDatabase`).
// The live value forwards to the task store of the current data manager and passes its errors on
// unchanged; adding runs as the undo step "Add Task" and selects the new task.
struct TaskDatabaseClient {
  // id, task (none: a new empty task), projectID, sectionID
  std::function<Platform::Async<void>(std::string, std::optional<ZelCore::TaskDo>, std::string,
                                      std::optional<std::string>)>
      addTask;
  std::function<Platform::Async<void>(std::string)> completeTask;
  std::function<Platform::Async<void>(std::string)> deleteTask;
  // The tasks together, as the one undo step "Delete Tasks".
  std::function<Platform::Async<void>(std::vector<std::string>)> deleteTasks;
  std::function<Platform::Async<std::optional<ZelCore::TaskDo>>(std::string)> fetchTask;
  std::function<Platform::Async<void>(ZelCore::TaskDo)> updateTask;

  static TaskDatabaseClient liveValue();
  // Every operation fails loudly: a test sets the operations it uses.
  static TaskDatabaseClient testValue();
};

struct TaskDatabaseKey {
  using Value = TaskDatabaseClient;
  static constexpr std::string_view name = "taskDatabase";
  static TaskDatabaseClient liveValue() { return TaskDatabaseClient::liveValue(); }
  static TaskDatabaseClient previewValue() { return TaskDatabaseClient::liveValue(); }
  static TaskDatabaseClient testValue() { return TaskDatabaseClient::testValue(); }
};

}  // namespace Vorna
