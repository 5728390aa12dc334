/*
 * Offers the Today list and the selectable projects as task lists. The lookups share
 * allEntities(), so they see the same entries, and ids here are the prefixed ones rather than bare
 * project ids.
 */
#include "app/Sources/Intents/TaskListWidgetQuery.hpp"

#include <algorithm>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Intents/IntentSearch.hpp"
#include "app/Sources/Intents/ProjectQuery.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

TaskListWidgetQuery::TaskListWidgetQuery() : swiftData(Platform::Dependency<SwiftDataKey>{}()) {}

Platform::Async<std::vector<TaskListWidgetEntity>> TaskListWidgetQuery::allEntities() const {
  auto projects = co_await ProjectQuery::selectableProjects(swiftData);
  IntentSearch::sortByTitle(projects);
  // Today goes in after the projects are sorted, so it stays first; the inbox takes its place by
  // title among the others.
  std::vector<TaskListWidgetEntity> lists{TaskListWidgetEntity::today()};
  for (const auto& project : projects) lists.push_back(TaskListWidgetEntity::from(project));
  co_return lists;
}

// Walks the ids asked for, so the result follows their order and a repeated id gives a repeated
// entry. Unknown ids are skipped.
Platform::Async<std::vector<TaskListWidgetEntity>> TaskListWidgetQuery::entities(
    std::vector<std::string> identifiers) const {
  const auto all = co_await allEntities();
  std::vector<TaskListWidgetEntity> found;
  for (const auto& identifier : identifiers) {
    const auto list = std::find_if(all.begin(), all.end(), [&](const auto& entity) { return entity.id == identifier; });
    if (list != all.end()) found.push_back(*list);
  }
  co_return found;
}

Platform::Async<std::vector<TaskListWidgetEntity>> TaskListWidgetQuery::suggestedEntities() const {
  co_return co_await allEntities();
}

Platform::Async<std::vector<TaskListWidgetEntity>> TaskListWidgetQuery::entitiesMatching(std::string text) const {
  auto lists = co_await allEntities();
  const auto needle = IntentSearch::needle(text);
  // Blank text returns the whole list here, so this test has to come before the filter, which
  // would remove everything for an empty needle.
  if (needle.empty()) co_return lists;
  std::erase_if(lists, [&](const TaskListWidgetEntity& list) { return !IntentSearch::matches(list.title, needle); });
  co_return lists;
}

}  // namespace Vorna
