#include "app/Sources/DayTasks/DayTasksSectionsCache.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "app/Sources/DayTasks/DayTasksMoment.hpp"
#include "app/Sources/DayTasks/ListedTasks.hpp"
#include "app/Sources/DayTasks/ProjectTasksList.hpp"

namespace Vorna {

using ZelCore::Area;
using ZelCore::Project;
using ZelCore::TaskDo;

const DayTasksSections* DayTasksSectionsCache::update(const Platform::IdentifiedArray<Area>& areas,
                                                      const Platform::IdentifiedArray<Project>& projects,
                                                      const Platform::IdentifiedArray<TaskDo>& tasks,
                                                      const DayTasksInput& input, const DayTasksMoment& moment) {
  lastBuildWasPartial_ = mayUpdate(areas, projects, input, moment) && updateLists(tasks, moment);
  return lastBuildWasPartial_ ? &sections_ : nullptr;
}

DayTasksSectionsCache::Basis DayTasksSectionsCache::beginFullBuild(const Platform::IdentifiedArray<Area>& areas,
                                                                   const Platform::IdentifiedArray<Project>& projects,
                                                                   const Platform::IdentifiedArray<TaskDo>& tasks,
                                                                   const DayTasksInput& input,
                                                                   const DayTasksMoment& moment) {
  lastBuildWasPartial_ = false;
  basis_ = Basis{.calendar = moment.calendar,
                 .displayOption = std::string(input.displayOption),
                 .highlightDeadlines = input.highlightDeadlines,
                 .showPreviousDays = input.showPreviousDays,
                 .context = input.context,
                 .hidesTimedTasks = input.hidesTimedTasks,
                 .dayStarts = moment.dayStarts(),
                 .now = {.reference = moment.now},
                 .date = {.reference = input.date}};
  if (moment.rule == DayTasksMoment::Rule::thisWeek) basis_->weekEnd = Reach{.reference = moment.weekEnd};
  areas_ = areas;
  projects_ = projects;
  tasks_ = tasks;
  return *basis_;
}

const DayTasksSections& DayTasksSectionsCache::keepFullBuild(std::vector<Project> listed,
                                                             std::unordered_map<std::string, std::size_t> placeOfList,
                                                             Basis seen, DayTasksSections sections) {
  listed_ = std::move(listed);
  placeOfList_ = std::move(placeOfList);
  basis_ = std::move(seen);
  sections_ = std::move(sections);
  return sections_;
}

bool DayTasksSectionsCache::mayUpdate(const Platform::IdentifiedArray<Area>& areas,
                                      const Platform::IdentifiedArray<Project>& projects, const DayTasksInput& input,
                                      const DayTasksMoment& moment) const {
  if (!basis_) return false;
  const Basis& basis = *basis_;
  const Platform::Calendar& calendar = moment.calendar;
  // A zone that follows the system's may have moved under the same name.
  if (calendar.timeZone().isAutoupdating() || !(basis.calendar == calendar)) return false;
  if (basis.displayOption != input.displayOption || basis.highlightDeadlines != input.highlightDeadlines ||
      basis.showPreviousDays != input.showPreviousDays || basis.context != input.context ||
      basis.hidesTimedTasks != input.hidesTimedTasks) {
    return false;
  }
  if (basis.dayStarts != moment.dayStarts()) return false;
  if (!basis.now.allows(moment.now) || !basis.date.allows(input.date)) return false;
  if (basis.weekEnd && !basis.weekEnd->allows(moment.weekEnd)) return false;
  return areas_ == areas && projects_ == projects;
}

namespace {

// The records of a list with some taken out and others put in. `leaving` are records of the list,
// found through the order the list stands in, `leavingOrder(a, b)`; `entering` are not, and stand
// in `enteringOrder`, the order of the records the list keeps. Nothing when a leaving record is
// not where its order puts it.
template <class LeavingOrder, class EnteringOrder>
std::optional<ListedTasks::Records> changedRecords(std::span<const TaskDo* const> records,
                                                   const std::vector<const TaskDo*>& leaving, LeavingOrder leavingOrder,
                                                   const std::vector<const TaskDo*>& entering,
                                                   EnteringOrder enteringOrder) {
  std::vector<std::size_t> gone;
  gone.reserve(leaving.size());
  for (const TaskDo* task : leaving) {
    const auto at = std::partition_point(records.begin(), records.end(),
                                         [&](const TaskDo* listed) { return leavingOrder(listed, task); });
    if (at == records.end() || *at != task) return std::nullopt;
    gone.push_back(static_cast<std::size_t>(at - records.begin()));
  }
  std::sort(gone.begin(), gone.end());
  ListedTasks::Records kept;
  kept.reserve(records.size() - gone.size());
  auto next = gone.begin();
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (next != gone.end() && *next == i) {
      ++next;
    } else {
      kept.push_back(records[i]);
    }
  }
  if (entering.empty()) return kept;
  // Each new record goes before the first kept one that does not come before it.
  ListedTasks::Records changed;
  changed.reserve(kept.size() + entering.size());
  auto from = kept.cbegin();
  for (const TaskDo* task : entering) {
    const auto at = std::partition_point(from, kept.cend(), [&](const TaskDo* listed) { return enteringOrder(listed, task); });
    changed.insert(changed.end(), from, at);
    changed.push_back(task);
    from = at;
  }
  changed.insert(changed.end(), from, kept.cend());
  return changed;
}

}  // namespace

bool DayTasksSectionsCache::updateLists(const Platform::IdentifiedArray<TaskDo>& tasks, const DayTasksMoment& moment) {
  // Past a few hundred changed places a full build costs about as much.
  constexpr std::size_t mostChangedNodes = 256;
  const auto difference = tasks.differenceFrom(tasks_, mostChangedNodes);
  if (!difference) return false;
  DayTasksSections& sections = sections_;

  // Which tasks leave and enter each list: the tasks as they were leave the places they had, the
  // new versions enter the places they have now.
  struct Change {
    std::vector<const TaskDo*> leaving;
    std::vector<const TaskDo*> entering;
    bool empty() const { return leaving.empty() && entering.empty(); }
  };
  Change pinned;
  std::vector<Change> byList(listed_.size());
  const auto note = [&](const TaskDo& task, auto member) {
    const auto found = placeOfList_.find(task.projectID);
    if (found == placeOfList_.end()) return;
    switch (moment.placeOf(task)) {
      case DayTasksMoment::Place::hidden: break;
      case DayTasksMoment::Place::deadlines: (pinned.*member).push_back(&task); break;
      case DayTasksMoment::Place::list: (byList[found->second].*member).push_back(&task); break;
    }
  };
  for (const TaskDo* task : difference->older) note(*task, &Change::leaving);
  for (const TaskDo* task : difference->newer) note(*task, &Change::entering);

  // Every record a list keeps lies in storage the new version shares (the records outside it are
  // among the older ones and leave), so a changed list holds the new version. The lists are made
  // first and put in place only once all are made: a list not as its last build left it is
  // built in full instead.
  std::optional<ListedTasks> deadlineTasks;
  if (!pinned.empty()) {
    const auto before = [](const TaskDo* a, const TaskDo* b) { return DayTasksMoment::deadlineOrder(*a, *b); };
    std::stable_sort(pinned.entering.begin(), pinned.entering.end(), before);
    auto records = changedRecords(sections.deadlineTasks.records(), pinned.leaving, before, pinned.entering, before);
    if (!records) return false;
    deadlineTasks = ListedTasks(tasks, std::move(*records));
  }
  std::vector<std::pair<std::size_t, ListedTasks>> changedLists;
  for (std::size_t place = 0; place < byList.size(); ++place) {
    Change& change = byList[place];
    if (change.empty()) continue;
    const ProjectTasksList* list = sections.projectTaskLists.find(listed_[place].id);
    // The list holds the tasks in the collection's order: the older version's while the tasks as
    // they were are found, the new one's while the new versions are placed.
    const auto olderOrder = [this](const TaskDo* a, const TaskDo* b) {
      return tasks_.indexOf(a->id).value_or(0) < tasks_.indexOf(b->id).value_or(0);
    };
    std::vector<std::pair<std::size_t, const TaskDo*>> entering;
    entering.reserve(change.entering.size());
    for (const TaskDo* task : change.entering) entering.emplace_back(tasks.indexOf(task->id).value_or(0), task);
    std::sort(entering.begin(), entering.end());
    change.entering.clear();
    for (const auto& [order, task] : entering) change.entering.push_back(task);
    const auto newerOrder = [&tasks](const TaskDo* a, const TaskDo* b) {
      return tasks.indexOf(a->id).value_or(0) < tasks.indexOf(b->id).value_or(0);
    };
    auto records = changedRecords(list != nullptr ? list->tasks.records() : std::span<const TaskDo* const>{},
                                  change.leaving, olderOrder, change.entering, newerOrder);
    if (!records) return false;
    changedLists.emplace_back(place, ListedTasks(tasks, std::move(*records)));
  }

  if (deadlineTasks) sections.deadlineTasks = std::move(*deadlineTasks);
  auto& lists = sections.projectTaskLists;
  for (auto& [place, listed] : changedLists) {
    const Project& project = listed_[place];
    if (listed.empty()) {
      lists.remove(project.id);
    } else if (ProjectTasksList* list = lists.findMutable(project.id)) {
      list->tasks = std::move(listed);
    } else {
      const auto at = std::partition_point(lists.begin(), lists.end(), [&](const ProjectTasksList& shown) {
        return placeOfList_.at(shown.id) < place;
      });
      lists.insert(ProjectTasksList{project.id, project, std::move(listed)}, static_cast<std::size_t>(at - lists.begin()));
    }
  }

  // The new versions' instants bound how far the moment may move before the next build.
  Basis& basis = *basis_;
  basis.now.reference = moment.now;
  basis.date.reference = moment.date;
  if (basis.weekEnd) basis.weekEnd->reference = moment.weekEnd;
  for (const TaskDo* task : difference->newer) basis.note(*task);
  tasks_ = tasks;
  return true;
}

}  // namespace Vorna
