/*
 * Looks up projects by id, by title or as suggestions. Each lookup starts from
 * selectableProjects(), then filters or sorts in memory and converts the rest to entities, so the
 * rule for what can be chosen sits in one place.
 */
#include "app/Sources/Intents/ProjectQuery.hpp"

#include <algorithm>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Intents/IntentSearch.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {
namespace {

std::vector<ProjectEntity> projectEntities(const std::vector<ZelCore::Project>& projects) {
  std::vector<ProjectEntity> entities;
  entities.reserve(projects.size());
  for (const auto& project : projects) entities.push_back(ProjectEntity::from(project));
  return entities;
}

}  // namespace

ProjectQuery::ProjectQuery() : swiftData(Platform::Dependency<SwiftDataKey>{}()) {}

Platform::Async<std::vector<ZelCore::Project>> ProjectQuery::selectableProjects(
    std::shared_ptr<ModelActorDatabase> store) {
  // The store holds no built-in list: the inbox is added, as the program's own readers add it.
  std::vector<ZelCore::Project> selectable{ZelCore::Project::makeBaseProject("inbox")};
  for (auto& project : co_await store->fetchProjects()) {
    // A stored "inbox" is skipped because the list already starts with one. Stored ids inbox, a,
    // completed thus give inbox, a.
    if (project.isCompleted || project.id == "inbox" || project.id == "completed" || project.id == "deleted") {
      continue;
    }
    selectable.push_back(std::move(project));
  }
  co_return selectable;
}

// The result keeps store order, not the order asked for: asking for b, a returns a, b if the store
// has them so. Unknown ids drop out, and a repeated id gives no second entry.
Platform::Async<std::vector<ProjectEntity>> ProjectQuery::entities(std::vector<std::string> identifiers) const {
  auto projects = co_await selectableProjects(swiftData);
  std::erase_if(projects, [&](const ZelCore::Project& project) {
    return std::find(identifiers.begin(), identifiers.end(), project.id) == identifiers.end();
  });
  co_return projectEntities(projects);
}

Platform::Async<std::vector<ProjectEntity>> ProjectQuery::suggestedEntities() const {
  auto entities = projectEntities(co_await selectableProjects(swiftData));
  IntentSearch::sortByTitle(entities);
  co_return entities;
}

// Blank text finds nothing, because an empty needle matches no title. Matches stay in store order,
// unlike the suggestions.
Platform::Async<std::vector<ProjectEntity>> ProjectQuery::entitiesMatching(std::string text) const {
  auto projects = co_await selectableProjects(swiftData);
  const auto needle = IntentSearch::needle(text);
  std::erase_if(projects, [&](const ZelCore::Project& project) { return !IntentSearch::matches(project.title, needle); });
  co_return projectEntities(projects);
}

}  // namespace Vorna
