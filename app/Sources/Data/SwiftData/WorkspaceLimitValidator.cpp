#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Sources/Data/Models/WorkspaceLimits.hpp"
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
using Placements = std::unordered_map<std::string, Counts::TaskPlacement>;

struct TaskCountInputs {
  std::vector<Counts::TaskListTally> lists;
  Counts::SectionProjects sections;
  Placements placements;
};

// Bound values per statement stay well below SQLite's limit on parameters.
constexpr std::size_t idsPerQuery = 500;

const std::string& text(const Platform::PropertyValue& value) {
  static const std::string none;
  const auto* string = std::get_if<std::string>(&value);
  return string != nullptr ? *string : none;
}

// The stored records of one kind whose `property` holds one of `values`, a query per chunk.
template <class Record>
std::vector<Record> fetchWhereIn(Platform::ModelContext& context, const char* property,
                                 const std::vector<std::string>& values) {
  std::vector<Record> found;
  for (std::size_t start = 0; start < values.size(); start += idsPerQuery) {
    std::vector<Platform::PropertyValue> chunk;
    for (std::size_t i = start; i < std::min(values.size(), start + idsPerQuery); ++i) chunk.emplace_back(values[i]);
    auto part = context.fetch(Platform::FetchDescriptor<Record>(Platform::Predicate::isIn(property, std::move(chunk))));
    std::move(part.begin(), part.end(), std::back_inserter(found));
  }
  return found;
}

// The stored placements of the given tasks: those the caller already read (`known`), or else read.
void readPlacements(Platform::ModelContext& context, const std::vector<ZelCore::TaskDo>& tasks, const Placements* known,
                    TaskCountInputs& inputs) {
  if (known) {
    inputs.placements = *known;
    return;
  }
  std::vector<std::string> ids;
  ids.reserve(tasks.size());
  for (const auto& task : tasks) ids.push_back(task.id);
  for (const auto& stored : fetchWhereIn<SDTaskDo>(context, "id", ids)) {
    inputs.placements.try_emplace(stored.id, Counts::TaskPlacement{stored.projectID, stored.sectionID});
  }
}

// Everything the count needs: one row per list (the store keeps the count of every list, so no
// task is read but the given ones) and every section. The completed and deleted lists never count.
TaskCountInputs readAllCounts(Platform::ModelContext& context, const std::vector<ZelCore::TaskDo>& tasks,
                              const Placements* known) {
  TaskCountInputs inputs;
  for (auto& group : Platform::GroupTally::counts<SDTaskDo>(context, {"projectID", "sectionID"})) {
    const auto& projectID = text(group.values.at(0));
    if (projectID == "completed" || projectID == "deleted") continue;
    inputs.lists.push_back({projectID, text(group.values.at(1)), static_cast<std::int64_t>(group.count)});
  }
  for (const auto& section : context.fetch(Platform::FetchDescriptor<SDProjectSection>())) {
    inputs.sections.try_emplace(section.id, section.projectID);  // a duplicate id keeps the first
  }
  readPlacements(context, tasks, known, inputs);
  return inputs;
}

// While every list counts toward its own project, a project's count is the count of the tasks
// that name it, which the store keeps per project. Then only the projects the given tasks leave
// or join matter, with any project already past the limit: those few counts, and the sections of
// the given tasks' lists where the project depends on them, are all that is read.
TaskCountInputs readTouchedCounts(Platform::ModelContext& context, const std::vector<ZelCore::TaskDo>& tasks,
                                  const Placements* known) {
  TaskCountInputs inputs;
  readPlacements(context, tasks, known, inputs);
  std::vector<std::string> sectionIDs;
  const auto lookUp = [&](const std::string& projectID, const std::string& sectionID) {
    if (Counts::dependsOnSection(projectID, sectionID)) sectionIDs.push_back(sectionID);
  };
  for (const auto& task : tasks) lookUp(task.projectID, task.sectionID);
  for (const auto& [id, placement] : inputs.placements) lookUp(placement.projectID, placement.sectionID);
  std::sort(sectionIDs.begin(), sectionIDs.end());
  sectionIDs.erase(std::unique(sectionIDs.begin(), sectionIDs.end()), sectionIDs.end());
  for (const auto& section : fetchWhereIn<SDProjectSection>(context, "id", sectionIDs)) {
    inputs.sections.try_emplace(section.id, section.projectID);  // a duplicate id keeps the first
  }
  Platform::GroupTally::Selection touched;
  touched.countAbove = static_cast<std::size_t>(WorkspaceLimits::maxTasksPerProject);
  const auto touch = [&](std::string_view projectID, std::string_view sectionID) {
    if (auto project = Counts::effectiveProjectID(projectID, sectionID, inputs.sections)) {
      touched.firstIn.emplace_back(std::move(*project));
    }
  };
  for (const auto& task : tasks) touch(task.projectID, task.sectionID);
  for (const auto& [id, placement] : inputs.placements) touch(placement.projectID, placement.sectionID);
  for (auto& group : Platform::GroupTally::counts<SDTaskDo>(context, {"projectID"}, touched)) {
    const auto& projectID = text(group.values.at(0));
    if (projectID == "completed" || projectID == "deleted") continue;
    inputs.lists.push_back({projectID, projectID, static_cast<std::int64_t>(group.count)});
  }
  return inputs;
}

// A task filed in "completed" or "deleted" (where its section never counts) joins no project, so
// it cannot take one past the limit; a check of such tasks alone cannot fail.
bool joinsNoProject(const ZelCore::TaskDo& task) {
  return !Counts::dependsOnSection(task.projectID, task.sectionID) &&
         !Counts::effectiveProjectID(task.projectID, task.sectionID, {});
}

void requireWithinLimit(const TaskCountInputs& inputs, const std::vector<ZelCore::TaskDo>& tasks) {
  if (!Counts::tasksWithinLimit(inputs.lists, inputs.sections, inputs.placements, tasks)) {
    throw WorkspaceLimitError(WorkspaceLimitError::Case::maxTasksPerProjectReached);
  }
}

TaskCountInputs readTaskCountInputs(Platform::ModelContext& context, WorkspaceLimitMemo& memo,
                                    const std::vector<ZelCore::TaskDo>& tasks, const Placements* known) {
  const auto lists = Platform::GroupTally::stamps<SDTaskDo>(context, {"projectID", "sectionID"});
  const auto sections = Platform::GroupTally::stamps<SDProjectSection>(context, {"id", "projectID"});
  if (memo.everyListCountsTowardItsProject && memo.listsAppeared == lists.appeared && memo.sections == sections) {
    return readTouchedCounts(context, tasks, known);
  }
  auto inputs = readAllCounts(context, tasks, known);
  const bool plain = Counts::everyListCountsTowardItsProject(inputs.lists, inputs.sections);
  if (plain) {
    // The next check reads the per-project counts: they are made now, with this pass over the
    // store, so that the first check of a session is the one that pays for them.
    Platform::GroupTally::Selection aboveLimit;
    aboveLimit.countAbove = static_cast<std::size_t>(WorkspaceLimits::maxTasksPerProject);
    Platform::GroupTally::counts<SDTaskDo>(context, {"projectID"}, aboveLimit);
  }
  memo.listsAppeared = lists.appeared;
  memo.sections = sections;
  memo.everyListCountsTowardItsProject = plain;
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
  const auto db = Dependency<SwiftDataKey>{}();
  auto checking =
      db->run([tasks = std::move(tasks), &memo = db->workspaceLimitMemo()](Platform::ModelContext& context) {
        checkTasksPerProject(context, memo, tasks);
      });
  co_await std::move(checking);
}

void WorkspaceLimitValidator::checkTasksPerProject(Platform::ModelContext& context, WorkspaceLimitMemo& memo,
                                                   const std::vector<ZelCore::TaskDo>& tasks) {
  if (std::ranges::all_of(tasks, joinsNoProject)) return;
  requireWithinLimit(readTaskCountInputs(context, memo, tasks, nullptr), tasks);
}

void WorkspaceLimitValidator::checkTaskPerProject(Platform::ModelContext& context, WorkspaceLimitMemo& memo,
                                                  const ZelCore::TaskDo& task, const ZelCore::TaskDo* stored) {
  // A task that stays in its list stays in its project, whatever the sections say, and only a
  // project that receives a task is checked: nothing can fail, so nothing is read.
  if (stored && stored->id == task.id && stored->projectID == task.projectID && stored->sectionID == task.sectionID) {
    return;
  }
  if (joinsNoProject(task)) return;
  Placements known;
  if (stored) known.try_emplace(stored->id, Counts::TaskPlacement{stored->projectID, stored->sectionID});
  const std::vector<ZelCore::TaskDo> tasks{task};
  requireWithinLimit(readTaskCountInputs(context, memo, tasks, &known), tasks);
}

}  // namespace Vorna
