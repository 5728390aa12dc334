#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Intents/TaskEntity.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace ZelCore {
struct TaskDo;
}

namespace Vorna {

class ModelActorDatabase;

// Finds stored tasks in any state, with their project's and section's names. No text search.
struct TaskQuery {
  static constexpr std::size_t suggestionLimit = 8;

  std::shared_ptr<ModelActorDatabase> swiftData;

  TaskQuery();
  explicit TaskQuery(std::shared_ptr<ModelActorDatabase> store) : swiftData(std::move(store)) {}

  [[nodiscard]] Platform::Async<std::vector<TaskEntity>> entities(std::vector<std::string> identifiers) const;
  // The eight most recently created; a task without a creation date counts as the oldest.
  [[nodiscard]] Platform::Async<std::vector<TaskEntity>> suggestedEntities() const;

  // The eight most recently created of `tasks`, newest first; undated ones count as the oldest.
  static std::vector<ZelCore::TaskDo> newestFirst(std::vector<ZelCore::TaskDo> tasks);

  // The tasks as entities, their names looked up in the stored projects and sections (the
  // built-in lists by their own titles).
  [[nodiscard]] static Platform::Async<std::vector<TaskEntity>> mapTasks(std::shared_ptr<ModelActorDatabase> store,
                                                                         std::vector<ZelCore::TaskDo> tasks);
};

}  // namespace Vorna
