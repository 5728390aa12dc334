#include "app/Sources/Today/DayTasksSectionsBuilder.hpp"

#include <algorithm>
#include <cmath>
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

// What one build asks of every task, worked out once: the option, the reference days and the
// instants the rules compare with.
struct DayTasksSectionsBuilder::Moment {
  // Whether instants fall on the wall day of a reference instant. The calendar is asked only about
  // instants near the reference: two instants of one wall day are less than 24 hours of wall time
  // plus the largest change of a zone's offset (about a day) apart, so three days apart or more
  // they never share a day, in any zone.
  struct SameDay {
    const Platform::Calendar* calendar;
    Platform::Date reference;
    bool operator()(const std::optional<Platform::Date>& instant) const {
      if (!instant || !(std::abs(instant->timeIntervalSince(reference)) < nearby)) return false;
      return calendar->isDateInSameDayAs(*instant, reference);
    }
  };
  static constexpr double nearby = 3 * 86'400.0;

  // The option's rule; a text that names no option lets in only tasks on the list's day and those
  // with an earlier deadline.
  enum class Rule { today, tomorrow, overdue, thisWeek, allTasks, unnamed };
  static Rule ruleFor(std::string_view option) {
    if (option == "today") return Rule::today;
    if (option == "tomorrow") return Rule::tomorrow;
    if (option == "overdue") return Rule::overdue;
    if (option == "thisWeek") return Rule::thisWeek;
    if (option == "allTasks") return Rule::allTasks;
    return Rule::unnamed;
  }

  Moment(const DayTasksSectionsBuilder& builder, const Input& input)
      : calendar(builder.calendar),
        now(builder.now),
        rule(ruleFor(input.displayOption)),
        hidesTimedTasks(input.hidesTimedTasks),
        date(input.date),
        onDate{&calendar, input.date},
        onNow{&calendar, builder.now} {
    using Component = Platform::Calendar::Component;
    if (rule == Rule::tomorrow) {
      onTomorrow = SameDay{&calendar, calendar.dateByAdding(Component::day, 1, date).value_or(now)};
    }
    if (rule == Rule::thisWeek) {
      weekEnd = calendar.dateByAdding(Component::day, 7, now).value_or(now);
      onWeekEnd = SameDay{&calendar, weekEnd};
    }
    previousDaysCount = rule == Rule::today && (input.showPreviousDays || calendar.isDateInSameDayAs(date, now));
  }

  const Platform::Calendar& calendar;
  Platform::Date now;
  Rule rule;
  bool hidesTimedTasks;
  Platform::Date date;
  SameDay onDate;
  SameDay onNow;
  SameDay onTomorrow{};
  Platform::Date weekEnd;
  SameDay onWeekEnd{};
  bool previousDaysCount = false;  // "today": a task started before now counts
};

bool DayTasksSectionsBuilder::includes(const TaskDo& task, const Input& input) const {
  return includes(task, Moment(*this, input));
}

bool DayTasksSectionsBuilder::includes(const TaskDo& task, const Moment& m) const {
  using Rule = Moment::Rule;
  if (m.hidesTimedTasks && task.startDateIncludesTime) return false;
  if (task.recurrence && m.rule != Rule::allTasks) return false;
  const auto earlier = [](const std::optional<Platform::Date>& a, Platform::Date b) { return a && *a < b; };

  // Each rule is a pure test, so its cheap comparisons go before the calendar's.
  switch (m.rule) {
    case Rule::tomorrow:
      if (!task.startDate) return false;
      return m.onTomorrow(task.startDate) || m.onTomorrow(task.deadline);
    case Rule::overdue:
      if (!task.reminder) return false;
      return *task.reminder < m.date || earlier(task.deadline, m.date) || m.onDate(task.deadline);
    case Rule::thisWeek: {
      const std::optional<Platform::Date> start = task.effectiveStartDate(m.now);
      if (!start) return false;
      if ((*start > m.now && *start < m.weekEnd) || m.onNow(start)) return true;
      return earlier(task.deadline, m.weekEnd) || m.onWeekEnd(task.deadline);
    }
    case Rule::allTasks: return true;
    case Rule::today:
      if (task.startDateIncludesTime || task.endDateIncludesTime) {
        if (!task.endDate || *task.endDate > m.now) return false;
      }
      break;
    case Rule::unnamed: break;
  }
  if (m.previousDaysCount && earlier(task.startDate, m.now)) return true;
  return earlier(task.deadline, m.date) || m.onDate(task.startDate) || m.onDate(task.deadline);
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
  const Moment moment(*this, input);

  std::unordered_map<std::string_view, std::vector<const TaskDo*>> byProject;
  byProject.reserve(ordered.size() + 3);
  for (const TaskDo& task : tasks) byProject[task.projectID].push_back(&task);

  const bool pinning = input.context == DayTasksContext::todayView && input.highlightDeadlines &&
                       input.displayOption == "today";
  const Platform::Date dayStart = calendar.startOfDay(input.date);
  // A deadline on the list's day or an earlier one; the calendar is asked only near the day's start.
  const auto dueByListDay = [&](Platform::Date deadline) {
    if (moment.onDate(deadline)) return true;
    const double fromStart = deadline.timeIntervalSince(dayStart);
    if (fromStart < -Moment::nearby) return true;  // its own day starts before it, well before dayStart
    if (fromStart > Moment::nearby) return false;   // its own day starts well after dayStart
    return calendar.startOfDay(deadline) < dayStart;
  };

  // Task ids are unique in the collection and a task sits in one project's group, so each group
  // is gathered once (a project id met twice, an Inbox record filed in an area, adds nothing).
  std::vector<const TaskDo*> deadlineTasks;
  struct Gathered {
    const Project* project;
    std::vector<const TaskDo*> tasks;
  };
  std::vector<Gathered> lists;
  std::unordered_set<std::string_view> gathered;
  for (const Project& project : ordered) {
    if (!gathered.insert(project.id).second) continue;
    const auto group = byProject.find(project.id);
    if (group == byProject.end()) continue;
    Gathered list{&project, {}};
    for (const TaskDo* task : group->second) {
      if (!includes(*task, moment)) continue;
      if (pinning && task->deadline && dueByListDay(*task->deadline)) {
        deadlineTasks.push_back(task);
      } else {
        list.tasks.push_back(task);
      }
    }
    if (!list.tasks.empty()) lists.push_back(std::move(list));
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
  // Each shown task is copied once, straight into its list: no list-sized buffer comes and goes.
  const auto copies = [](const std::vector<const TaskDo*>& from) {
    Platform::IdentifiedArray<TaskDo> out;
    for (const TaskDo* task : from) out.append(*task);
    return out;
  };
  std::vector<ProjectTasksList> result;
  result.reserve(lists.size());
  for (const Gathered& list : lists) {
    result.push_back(ProjectTasksList{list.project->id, *list.project, copies(list.tasks)});
  }
  return DayTasksSections{copies(deadlineTasks), Platform::IdentifiedArray<ProjectTasksList>(std::move(result))};
}

}  // namespace Vorna
