/*
 * Turns stored tasks into the entities an intent shows. Both queries fetch the whole task list,
 * narrow it in memory, by identifier or to the newest few, and hand what is left to mapTasks,
 * which reads the projects and sections once per call and joins their titles on by id.
 */
#include "app/Sources/Intents/TaskQuery.hpp"

#include <algorithm>
#include <unordered_map>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

TaskQuery::TaskQuery() : swiftData(Platform::Dependency<SwiftDataKey>{}()) {}

Platform::Async<std::vector<TaskEntity>> TaskQuery::mapTasks(std::shared_ptr<ModelActorDatabase> store,
                                                             std::vector<ZelCore::TaskDo> tasks) {
  // A repeated id: the later record wins.
  std::unordered_map<std::string, std::string> projectTitles;
  for (const auto& project : co_await store->fetchProjects()) projectTitles[project.id] = project.title;
  std::unordered_map<std::string, std::string> sectionTitles;
  for (const auto& section : co_await store->fetchSections()) sectionTitles[section.id] = section.title;

  std::vector<TaskEntity> entities;
  entities.reserve(tasks.size());
  for (const auto& task : tasks) {
    TaskEntity entity{task.id, task.title, std::nullopt, std::nullopt};
    // A stored project's title wins over the built-in one; an id that matches neither leaves
    // projectName unset.
    if (const auto found = projectTitles.find(task.projectID); found != projectTitles.end()) {
      entity.projectName = found->second;
    } else if (task.projectID == "inbox" || task.projectID == "completed" || task.projectID == "deleted") {
      entity.projectName = ZelCore::Project::makeBaseProject(task.projectID).title;
    }
    if (const auto found = sectionTitles.find(task.sectionID); found != sectionTitles.end()) {
      entity.sectionName = found->second;
    }
    entities.push_back(std::move(entity));
  }
  co_return entities;
}

Platform::Async<std::vector<TaskEntity>> TaskQuery::entities(std::vector<std::string> identifiers) const {
  auto tasks = co_await swiftData->fetchTasks();
  // The result keeps the order of the fetch, not of the identifiers; an unknown identifier adds
  // nothing and a repeated one adds no second entity.
  std::erase_if(tasks, [&](const ZelCore::TaskDo& task) {
    return std::find(identifiers.begin(), identifiers.end(), task.id) == identifiers.end();
  });
  co_return co_await mapTasks(swiftData, std::move(tasks));
}

Platform::Async<std::vector<TaskEntity>> TaskQuery::suggestedEntities() const {
  co_return co_await mapTasks(swiftData, newestFirst(co_await swiftData->fetchTasks()));
}

std::vector<ZelCore::TaskDo> TaskQuery::newestFirst(std::vector<ZelCore::TaskDo> tasks) {
  // The sort is stable, so tasks created at the same moment, and the undated ones, stay in fetch
  // order.
  std::stable_sort(tasks.begin(), tasks.end(), [](const ZelCore::TaskDo& a, const ZelCore::TaskDo& b) {
    const auto created = [](const ZelCore::TaskDo& task) {
      return task.creationDate ? task.creationDate->timeIntervalSinceReferenceDate() : -1e300;
    };
    return created(a) > created(b);
  });
  // The size check matters because resize would pad a shorter list with default tasks: 20 become
  // 8, but 3 stay 3.
  if (tasks.size() > suggestionLimit) tasks.resize(suggestionLimit);
  return tasks;
}

}  // namespace Vorna
