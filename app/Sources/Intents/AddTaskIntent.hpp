#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Intents/ProjectEntity.hpp"
#include "app/Sources/Intents/TaskEntity.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

class ModelActorDatabase;

// Adds a task with a title, optional notes and an optional project straight to the store. The
// task is written with `hadChanges`, joins the shared task list and, when `uploadsAtOnce` (the
// running program), is uploaded; nothing else: no undo step, no widget reload and no analytics.
// A process of its own uploads nothing: the running program's next pull sends what the cloud lacks.
struct AddTaskIntent {
  struct Result {
    TaskEntity value;
    std::string dialog;  // "Task “TITLE” added."
  };

  std::string taskTitle;
  std::optional<std::string> notes;
  std::shared_ptr<ModelActorDatabase> swiftData;
  std::optional<ProjectEntity> project;
  bool uploadsAtOnce = false;

  // With the store of the current dependencies.
  AddTaskIntent();
  explicit AddTaskIntent(std::shared_ptr<ModelActorDatabase> store) : swiftData(std::move(store)) {}

  // Throws VornaIntentError emptyTitle for a blank title and projectNotFound for a project the
  // store no longer holds (nothing is written then); a store error reaches the caller unchanged.
  [[nodiscard]] Platform::Async<Result> perform() const;
};

}  // namespace Vorna
