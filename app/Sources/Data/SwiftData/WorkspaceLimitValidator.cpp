#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"

#include <algorithm>
#include <utility>

#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/WorkspaceLimitCounts.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Persistence/GroupTally.hpp"
#include "platform/Persistence/ModelContext.hpp"
#include "platform/Persistence/Predicate.hpp"

namespace Vorna {

using Platform::Async;
using Platform::Dependency;
using Counts = WorkspaceLimitCounts;

namespace {

// What the task check reads of the store, in one turn of the store actor.
struct TaskCountInputs {
  std::vector<Counts::TaskListTally> lists;
  Counts::SectionProjects sections;
  std::unordered_map<std::string, Counts::TaskPlacement> placements;
};

// Bound values per statement stay well below SQLite's limit on parameters.
constexpr std::size_t idsPerQuery = 500;

const std::string& text(const Platform::PropertyValue& value) {
  static const std::string none;
  const auto* string = std::get_if<std::string>(&value);
  return string != nullptr ? *string : none;
}

TaskCountInputs readTaskCountInputs(Platform::ModelContext& context, const std::vector<std::string>& ids) {
  TaskCountInputs inputs;
  // The store keeps the count of every list, so this reads one row per list, never every task.
  // The completed and deleted lists never count.
  for (auto& group : Platform::GroupTally::counts<SDTaskDo>(context, {"projectID", "sectionID"})) {
    const auto& projectID = text(group.values.at(0));
    if (projectID == "completed" || projectID == "deleted") continue;
    inputs.lists.push_back({projectID, text(group.values.at(1)), static_cast<std::int64_t>(group.count)});
  }
  for (const auto& section : context.fetch(Platform::FetchDescriptor<SDProjectSection>())) {
    inputs.sections.try_emplace(section.id, section.projectID);  // a duplicate id keeps the first
  }
  for (std::size_t start = 0; start < ids.size(); start += idsPerQuery) {
    std::vector<Platform::PropertyValue> chunk;
    for (std::size_t i = start; i < std::min(ids.size(), start + idsPerQuery); ++i) chunk.emplace_back(ids[i]);
    for (const auto& stored :
         context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Predicate::isIn("id", std::move(chunk))))) {
      inputs.placements.try_emplace(stored.id, Counts::TaskPlacement{stored.projectID, stored.sectionID});
    }
  }
  return inputs;
}

}  // namespace

Async<void> WorkspaceLimitValidator::validateAreaCount(std::vector<ZelCore::Area> areas) {
  if (areas.empty()) co_return;
  const auto db = Dependency<SwiftDataKey>{}();
  auto reading = db->fetchAreas();
  const auto stored = co_await std::move(reading);
  std::vector<std::string> ids;
  ids.reserve(stored.size());
  for (const auto& area : stored) ids.push_back(area.id);
  if (!Counts::areasWithinLimit(ids, areas)) {
    throw WorkspaceLimitError(WorkspaceLimitError::Case::maxAreasPerUserReached);
  }
}

Async<void> WorkspaceLimitValidator::validateProjectsPerArea(std::vector<ZelCore::Project> projects) {
  if (projects.empty()) co_return;
  const auto db = Dependency<SwiftDataKey>{}();
  auto reading = db->fetchProjects();
  const auto stored = co_await std::move(reading);
  if (!Counts::projectsWithinLimit(stored, projects)) {
    throw WorkspaceLimitError(WorkspaceLimitError::Case::maxProjectsPerAreaReached);
  }
}

Async<void> WorkspaceLimitValidator::validateTasksPerProject(std::vector<ZelCore::TaskDo> tasks) {
  if (tasks.empty()) co_return;
  std::vector<std::string> ids;
  ids.reserve(tasks.size());
  for (const auto& task : tasks) ids.push_back(task.id);
  const auto db = Dependency<SwiftDataKey>{}();
  auto reading = db->run([ids = std::move(ids)](Platform::ModelContext& context) {
    return readTaskCountInputs(context, ids);
  });
  const TaskCountInputs inputs = co_await std::move(reading);
  if (!Counts::tasksWithinLimit(inputs.lists, inputs.sections, inputs.placements, tasks)) {
    throw WorkspaceLimitError(WorkspaceLimitError::Case::maxTasksPerProjectReached);
  }
}

}  // namespace Vorna
