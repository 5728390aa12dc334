#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Intents/TaskListWidgetEntity.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

class ModelActorDatabase;

// Finds the task lists an applet can show: Today first, then the selectable projects by title.
struct TaskListWidgetQuery {
  std::shared_ptr<ModelActorDatabase> swiftData;

  TaskListWidgetQuery();
  explicit TaskListWidgetQuery(std::shared_ptr<ModelActorDatabase> store) : swiftData(std::move(store)) {}

  [[nodiscard]] Platform::Async<std::vector<TaskListWidgetEntity>> allEntities() const;
  // In the order of the identifiers; unknown ones are skipped.
  [[nodiscard]] Platform::Async<std::vector<TaskListWidgetEntity>> entities(std::vector<std::string> identifiers) const;
  [[nodiscard]] Platform::Async<std::vector<TaskListWidgetEntity>> suggestedEntities() const;
  // Every list for a blank text.
  [[nodiscard]] Platform::Async<std::vector<TaskListWidgetEntity>> entitiesMatching(std::string text) const;
};

}  // namespace Vorna
