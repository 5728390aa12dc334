#include "app/Sources/Today/DayTasksSectionsBuilder.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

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

bool DayTasksSectionsBuilder::includes(const TaskDo& task, const Input& input) const {
  if (input.hidesTimedTasks && task.startDateIncludesTime) return false;
  const std::string_view option = input.displayOption;
  if (task.recurrence && option != "allTasks") return false;
  const auto sameDay = [&](const std::optional<Platform::Date>& a, Platform::Date b) {
    return a && calendar.isDateInSameDayAs(*a, b);
  };
  const auto earlier = [](const std::optional<Platform::Date>& a, Platform::Date b) { return a && *a < b; };

  if (option == "tomorrow") {
    const Platform::Date tomorrow = calendar.dateByAdding(Platform::Calendar::Component::day, 1, input.date).value_or(now);
    if (!task.startDate) return false;
    return sameDay(task.startDate, tomorrow) || sameDay(task.deadline, tomorrow);
  }
  if (option == "overdue") {
    if (!task.reminder) return false;
    return *task.reminder < input.date || sameDay(task.deadline, input.date) || earlier(task.deadline, input.date);
  }
  if (option == "thisWeek") {
    const Platform::Date weekEnd = calendar.dateByAdding(Platform::Calendar::Component::day, 7, now).value_or(now);
    const std::optional<Platform::Date> start = task.effectiveStartDate(now);
    if (!start) return false;
    if (calendar.isDateInSameDayAs(*start, now) || (*start > now && *start < weekEnd)) return true;
    return sameDay(task.deadline, weekEnd) || earlier(task.deadline, weekEnd);
  }
  if (option == "allTasks") return true;

  const bool isToday = option == "today";
  if (isToday && (task.startDateIncludesTime || task.endDateIncludesTime)) {
    if (!task.endDate || *task.endDate > now) return false;
  }
  if (sameDay(task.startDate, input.date) || sameDay(task.deadline, input.date) || earlier(task.deadline, input.date)) {
    return true;
  }
  if (isToday && (input.showPreviousDays || calendar.isDateInSameDayAs(input.date, now))) {
    return earlier(task.startDate, now);
  }
  return false;
}

bool DayTasksSectionsBuilder::deadlineOrder(const TaskDo& a, const TaskDo& b) {
  // A missing deadline counts as later than every deadline.
  if (a.deadline != b.deadline) {
    if (!a.deadline) return false;
    if (!b.deadline) return true;
    return *a.deadline < *b.deadline;
  }
  if (a.index != b.index) return a.index < b.index;
  return a.id < b.id;
}

DayTasksSections DayTasksSectionsBuilder::build(const Platform::IdentifiedArray<Area>& areas,
                                                const Platform::IdentifiedArray<Project>& projects,
                                                const Platform::IdentifiedArray<TaskDo>& tasks,
                                                const Input& input) const {
  auto interval = perfLog().beginInterval("dayTasks.sections.build");
  const std::vector<Project> ordered = orderedProjects(areas, projects);

  std::unordered_map<std::string_view, std::vector<const TaskDo*>> byProject;
  byProject.reserve(tasks.size());
  for (const TaskDo& task : tasks) byProject[task.projectID].push_back(&task);

  const bool pinning = input.context == DayTasksContext::todayView && input.highlightDeadlines &&
                       input.displayOption == "today";
  const Platform::Date dayStart = calendar.startOfDay(input.date);

  std::vector<TaskDo> deadlineTasks;
  std::unordered_set<std::string_view> pinned;
  // Lists are gathered as plain vectors and found by id; a project id met twice (an Inbox record
  // filed in an area) adds to the list it already has.
  struct Gathered {
    const Project* project;
    std::vector<TaskDo> tasks;
    std::unordered_set<std::string_view> ids;
  };
  std::vector<Gathered> lists;
  std::unordered_map<std::string_view, std::size_t> listIndex;
  for (const Project& project : ordered) {
    const auto group = byProject.find(project.id);
    if (group == byProject.end()) continue;
    for (const TaskDo* task : group->second) {
      if (!includes(*task, input)) continue;
      if (pinning && task->deadline &&
          (calendar.isDateInSameDayAs(*task->deadline, input.date) || calendar.startOfDay(*task->deadline) < dayStart)) {
        if (pinned.insert(task->id).second) deadlineTasks.push_back(*task);
        continue;
      }
      auto [at, added] = listIndex.try_emplace(project.id, lists.size());
      if (added) lists.push_back(Gathered{&project, {}, {}});
      Gathered& list = lists[at->second];
      if (list.ids.insert(task->id).second) list.tasks.push_back(*task);
    }
  }
  std::stable_sort(deadlineTasks.begin(), deadlineTasks.end(), &DayTasksSectionsBuilder::deadlineOrder);
  std::vector<ProjectTasksList> result;
  result.reserve(lists.size());
  for (Gathered& list : lists) {
    result.push_back(ProjectTasksList{list.project->id, *list.project, Platform::IdentifiedArray<TaskDo>(std::move(list.tasks))});
  }
  return DayTasksSections{Platform::IdentifiedArray<TaskDo>(std::move(deadlineTasks)),
                          Platform::IdentifiedArray<ProjectTasksList>(std::move(result))};
}

}  // namespace Vorna
