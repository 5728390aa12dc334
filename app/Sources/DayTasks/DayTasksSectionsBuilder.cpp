#include "app/Sources/DayTasks/DayTasksSectionsBuilder.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using ZelCore::Area;
using ZelCore::Project;
using ZelCore::TaskDo;

constexpr std::string_view baseProjectsAreaID = "baseProjects";

const Platform::Logger& perfLog() {
  static const Platform::Logger logger{"TodayTasksPerf"};
  return logger;
}

}  // namespace

std::vector<Project> DayTasksSectionsBuilder::orderedProjects(const Platform::IdentifiedArray<Area>& areas,
                                                              const Platform::IdentifiedArray<Project>& projects) {
  std::vector<const Area*> sortedAreas;
  sortedAreas.reserve(areas.size());
  for (const Area& area : areas) sortedAreas.push_back(&area);
  std::stable_sort(sortedAreas.begin(), sortedAreas.end(),
                   [](const Area* a, const Area* b) { return a->index < b->index; });

  // One pass over the projects, grouped by area, so each area's projects are found at once.
  std::unordered_map<std::string_view, std::vector<const Project*>> byArea;
  byArea.reserve(sortedAreas.size() + 1);
  for (const Project& project : projects) byArea[project.areaID].push_back(&project);

  std::vector<Project> ordered;
  ordered.reserve(projects.size() + 1);
  ordered.push_back(Project::makeBaseProject("inbox"));
  std::unordered_set<std::string_view> seenAreas;
  for (const Area* area : sortedAreas) {
    // The built-in area holds the Inbox alone, and it already leads.
    if (area->id == baseProjectsAreaID || !seenAreas.insert(area->id).second) continue;
    auto found = byArea.find(area->id);
    if (found == byArea.end()) continue;
    std::vector<const Project*>& list = found->second;
    std::stable_sort(list.begin(), list.end(), [](const Project* a, const Project* b) { return a->index < b->index; });
    for (const Project* project : list) {
      if (project->id == "completed" || project->id == "deleted") continue;
      ordered.push_back(*project);
    }
  }
  return ordered;
}

// What a full build leaves for the cache: what it was built for before any task was seen, the
// projects that may have a list and their places, and the instants each part of the pass noted.
struct DayTasksSectionsBuilder::Kept {
  DayTasksSectionsCache::Basis basis;  // what the build is for, then the instants its pass saw
  std::vector<Project> listed;
  std::unordered_map<std::string, std::size_t> places;
};

bool DayTasksSectionsBuilder::includes(const TaskDo& task, const Input& input) const {
  return DayTasksMoment(calendar, now, input).includes(task);
}

bool DayTasksSectionsBuilder::deadlineOrder(const TaskDo& a, const TaskDo& b) { return DayTasksMoment::deadlineOrder(a, b); }

DayTasksSections DayTasksSectionsBuilder::build(const Platform::IdentifiedArray<Area>& areas,
                                                const Platform::IdentifiedArray<Project>& projects,
                                                const Platform::IdentifiedArray<TaskDo>& tasks,
                                                const Input& input) const {
  auto interval = perfLog().beginInterval("dayTasks.sections.build");
  return buildInFull(areas, projects, tasks, DayTasksMoment(calendar, now, input), nullptr);
}

DayTasksSections DayTasksSectionsBuilder::build(const Platform::IdentifiedArray<Area>& areas,
                                                const Platform::IdentifiedArray<Project>& projects,
                                                const Platform::IdentifiedArray<TaskDo>& tasks, const Input& input,
                                                DayTasksSectionsCache& cache) const {
  auto interval = perfLog().beginInterval("dayTasks.sections.build");
  const DayTasksMoment moment(calendar, now, input);
  if (const DayTasksSections* kept = cache.update(areas, projects, tasks, input, moment)) return *kept;
  Kept kept{.basis = cache.beginFullBuild(areas, projects, tasks, input, moment)};
  DayTasksSections sections = buildInFull(areas, projects, tasks, moment, &kept);
  return cache.keepFullBuild(std::move(kept.listed), std::move(kept.places), std::move(kept.basis),
                             std::move(sections));
}

DayTasksSections DayTasksSectionsBuilder::buildInFull(const Platform::IdentifiedArray<Area>& areas,
                                                      const Platform::IdentifiedArray<Project>& projects,
                                                      const Platform::IdentifiedArray<TaskDo>& tasks,
                                                      const DayTasksMoment& moment, Kept* kept) const {
  const std::vector<Project> ordered = orderedProjects(areas, projects);

  // Task ids are unique in the collection and a task sits in one project's list, so each list
  // is gathered once, for the first project of its id (a project id met twice, an Inbox record
  // filed in an area, adds nothing).
  std::vector<const Project*> listed;
  listed.reserve(ordered.size());
  std::unordered_map<std::string, std::size_t> places;  // the listed projects' places by id
  places.reserve(ordered.size());
  for (const Project& project : ordered) {
    if (places.try_emplace(project.id, listed.size()).second) listed.push_back(&project);
  }
  if (kept != nullptr) {
    for (const Project* project : listed) kept->listed.push_back(*project);
  }

  // One pass over the collection in its order, which is each list's order: a task's fields are
  // read while it is at hand, and only a shown task's project is looked up.
  std::vector<const TaskDo*> deadlineTasks;
  std::vector<std::vector<const TaskDo*>> shown(listed.size());
  for (const TaskDo& task : tasks) {
    if (kept != nullptr) kept->basis.note(task);
    const DayTasksMoment::Place place = moment.placeOf(task);
    if (place == DayTasksMoment::Place::hidden) continue;
    const auto list = places.find(task.projectID);
    if (list == places.end()) continue;
    (place == DayTasksMoment::Place::deadlines ? deadlineTasks : shown[list->second]).push_back(&task);
  }
  if (kept != nullptr) {
    kept->places = std::move(places);  // the pass no longer reads them
  }
  // In deadlineOrder, sorted through keys kept side by side (the sort reads them many times) rather
  // than through the tasks spread over the collection.
  struct DeadlineKey {
    Platform::Date deadline;  // every pinned task has one
    std::int64_t index;
    const TaskDo* task;
  };
  std::vector<DeadlineKey> keys;
  keys.reserve(deadlineTasks.size());
  for (const TaskDo* task : deadlineTasks) keys.push_back({*task->deadline, task->index, task});
  std::stable_sort(keys.begin(), keys.end(), [](const DeadlineKey& a, const DeadlineKey& b) {
    if (a.deadline != b.deadline) return a.deadline < b.deadline;
    if (a.index != b.index) return a.index < b.index;
    return a.task->id < b.task->id;
  });
  for (std::size_t i = 0; i < keys.size(); ++i) deadlineTasks[i] = keys[i].task;
  // The lists refer to the collection's own records, so nothing is copied.
  std::vector<ProjectTasksList> result;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (shown[i].empty()) continue;
    result.push_back(ProjectTasksList{listed[i]->id, *listed[i], ListedTasks(tasks, std::move(shown[i]))});
  }
  return DayTasksSections{ListedTasks(tasks, std::move(deadlineTasks)),
                          Platform::IdentifiedArray<ProjectTasksList>(std::move(result))};
}

}  // namespace Vorna
