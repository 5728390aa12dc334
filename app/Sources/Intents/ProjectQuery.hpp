#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Intents/ProjectEntity.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace ZelCore {
struct Project;
}

namespace Vorna {

class ModelActorDatabase;

// Finds the projects a task can be filed under: the inbox, then the stored projects that are
// open (neither completed nor the built-in completed and deleted lists), in store order.
struct ProjectQuery {
  std::shared_ptr<ModelActorDatabase> swiftData;

  // With the store of the current dependencies.
  ProjectQuery();
  explicit ProjectQuery(std::shared_ptr<ModelActorDatabase> store) : swiftData(std::move(store)) {}

  [[nodiscard]] Platform::Async<std::vector<ProjectEntity>> entities(std::vector<std::string> identifiers) const;
  [[nodiscard]] Platform::Async<std::vector<ProjectEntity>> suggestedEntities() const;
  [[nodiscard]] Platform::Async<std::vector<ProjectEntity>> entitiesMatching(std::string text) const;

  // The selectable projects in store order, the inbox first.
  [[nodiscard]] static Platform::Async<std::vector<ZelCore::Project>> selectableProjects(
      std::shared_ptr<ModelActorDatabase> store);
};

}  // namespace Vorna
