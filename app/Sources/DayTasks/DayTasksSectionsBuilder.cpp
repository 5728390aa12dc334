#include "app/Sources/DayTasks/DayTasksSectionsBuilder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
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

// What one build asks of every task, worked out once: the option, the reference days and the
// instants the rules compare with.
struct DayTasksSectionsBuilder::Moment {
  // Whether instants fall on the wall day of a reference instant. The calendar is asked only about
  // instants near the reference: two instants of one wall day are less than 24 hours of wall time
  // plus the largest change of a zone's offset (about a day) apart, so three days apart or more
  // they never share a day, in any zone. Where the zone's offset does not change for a day on
  // either side of that stretch, wall time runs evenly through it, so the day is the instants from
  // its start to 24 hours later and nothing need be asked.
  struct SameDay {
    const Platform::Calendar* calendar = nullptr;
    Platform::Date reference;
    Platform::Date start;  // of the reference's day
    bool noOffsetChangeNearby = false;  // so the day is [start, start + 24 h)
    bool operator()(const std::optional<Platform::Date>& instant) const {
      if (!instant || !(std::abs(instant->timeIntervalSince(reference)) < nearby)) return false;
      if (noOffsetChangeNearby) return !(*instant < start) && *instant < start.addingTimeInterval(day);
      return calendar->isDateInSameDayAs(*instant, reference);
    }
    // Whether an instant near the reference lies on an earlier day than the reference's.
    bool isOnEarlierDay(Platform::Date instant) const {
      if (noOffsetChangeNearby) return instant < start;
      return calendar->startOfDay(instant) < start;
    }
    static SameDay around(const Platform::Calendar& calendar, Platform::Date reference) {
      SameDay made{&calendar, reference, calendar.startOfDay(reference)};
      const double reach = nearby + day;
      const auto change = calendar.timeZone().nextTransition(reference.addingTimeInterval(-reach));
      made.noOffsetChangeNearby = std::isfinite(reference.timeIntervalSinceReferenceDate()) &&
                  (!change || *change > reference.addingTimeInterval(reach));
      return made;
    }
  };
  static constexpr double day = 86'400.0;
  static constexpr double nearby = 3 * day;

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
        onDate(SameDay::around(calendar, input.date)),
        onNow(SameDay::around(calendar, builder.now)),
        pinning(input.context == DayTasksContext::todayView && input.highlightDeadlines &&
                input.displayOption == "today") {
    using Component = Platform::Calendar::Component;
    if (rule == Rule::tomorrow) {
      onTomorrow = SameDay::around(calendar, calendar.dateByAdding(Component::day, 1, date).value_or(now));
    }
    if (rule == Rule::thisWeek) {
      weekEnd = calendar.dateByAdding(Component::day, 7, now).value_or(now);
      onWeekEnd = SameDay::around(calendar, weekEnd);
    }
    previousDaysCount = rule == Rule::today && (input.showPreviousDays || calendar.isDateInSameDayAs(date, now));
  }

  // The starts of the days the rule compares with: equal for two moments on the same days.
  std::vector<Platform::Date> dayStarts() const {
    std::vector<Platform::Date> starts{onDate.start, onNow.start};
    if (rule == Rule::tomorrow) starts.push_back(onTomorrow.start);
    if (rule == Rule::thisWeek) starts.push_back(onWeekEnd.start);
    return starts;
  }

  // A deadline on the list's day or an earlier one; the calendar is asked only near the day's start.
  bool isDueByListDay(Platform::Date deadline) const {
    if (onDate(deadline)) return true;
    const double fromStart = deadline.timeIntervalSince(onDate.start);
    if (fromStart < -nearby) return true;  // its own day starts before it, well before the list's
    if (fromStart > nearby) return false;   // its own day starts well after the list's
    return onDate.isOnEarlierDay(deadline);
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
  bool pinning;                    // deadlines due by the list's day go to the Deadlines card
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

DayTasksSectionsBuilder::Place DayTasksSectionsBuilder::placeOf(const TaskDo& task, const Moment& moment) const {
  if (!includes(task, moment)) return Place::hidden;
  if (moment.pinning && task.deadline && moment.isDueByListDay(*task.deadline)) return Place::deadlines;
  return Place::list;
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
  return buildInFull(areas, projects, tasks, Moment(*this, input), nullptr);
}

DayTasksSections DayTasksSectionsBuilder::build(const Platform::IdentifiedArray<Area>& areas,
                                                const Platform::IdentifiedArray<Project>& projects,
                                                const Platform::IdentifiedArray<TaskDo>& tasks, const Input& input,
                                                DayTasksSectionsCache& cache) const {
  auto interval = perfLog().beginInterval("dayTasks.sections.build");
  const Moment moment(*this, input);
  if (mayUpdate(cache, areas, projects, input, moment) && update(cache, tasks, moment)) {
    cache.lastBuildWasPartial_ = true;
    return cache.sections_;
  }
  cache.lastBuildWasPartial_ = false;
  cache.basis_ = DayTasksSectionsCache::Basis{.calendar = calendar,
                                              .displayOption = std::string(input.displayOption),
                                              .highlightDeadlines = input.highlightDeadlines,
                                              .showPreviousDays = input.showPreviousDays,
                                              .context = input.context,
                                              .hidesTimedTasks = input.hidesTimedTasks,
                                              .dayStarts = moment.dayStarts(),
                                              .now = {.reference = now},
                                              .date = {.reference = input.date}};
  if (moment.rule == Moment::Rule::thisWeek) cache.basis_->weekEnd = DayTasksSectionsCache::Reach{.reference = moment.weekEnd};
  cache.areas_ = areas;
  cache.projects_ = projects;
  cache.tasks_ = tasks;
  cache.sections_ = buildInFull(areas, projects, tasks, moment, &cache);
  return cache.sections_;
}

bool DayTasksSectionsBuilder::mayUpdate(const DayTasksSectionsCache& cache, const Platform::IdentifiedArray<Area>& areas,
                                        const Platform::IdentifiedArray<Project>& projects, const Input& input,
                                        const Moment& moment) const {
  if (!cache.basis_) return false;
  const DayTasksSectionsCache::Basis& basis = *cache.basis_;
  // A zone that follows the system's may have moved under the same name.
  if (calendar.timeZone().isAutoupdating() || !(basis.calendar == calendar)) return false;
  if (basis.displayOption != input.displayOption || basis.highlightDeadlines != input.highlightDeadlines ||
      basis.showPreviousDays != input.showPreviousDays || basis.context != input.context ||
      basis.hidesTimedTasks != input.hidesTimedTasks) {
    return false;
  }
  if (basis.dayStarts != moment.dayStarts()) return false;
  if (!basis.now.allows(now) || !basis.date.allows(input.date)) return false;
  if (basis.weekEnd && !basis.weekEnd->allows(moment.weekEnd)) return false;
  return cache.areas_ == areas && cache.projects_ == projects;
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

bool DayTasksSectionsBuilder::update(DayTasksSectionsCache& cache, const Platform::IdentifiedArray<TaskDo>& tasks,
                                     const Moment& moment) const {
  // Past a few hundred changed places a full build costs about as much.
  constexpr std::size_t mostChangedNodes = 256;
  const auto difference = tasks.differenceFrom(cache.tasks_, mostChangedNodes);
  if (!difference) return false;
  DayTasksSections& sections = cache.sections_;

  // Which tasks leave and enter each list: the tasks as they were leave the places they had, the
  // new versions enter the places they have now.
  struct Change {
    std::vector<const TaskDo*> leaving;
    std::vector<const TaskDo*> entering;
    bool empty() const { return leaving.empty() && entering.empty(); }
  };
  Change pinned;
  std::vector<Change> byList(cache.listed_.size());
  const auto note = [&](const TaskDo& task, auto member) {
    const auto found = cache.placeOfList_.find(task.projectID);
    if (found == cache.placeOfList_.end()) return;
    switch (placeOf(task, moment)) {
      case Place::hidden: break;
      case Place::deadlines: (pinned.*member).push_back(&task); break;
      case Place::list: (byList[found->second].*member).push_back(&task); break;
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
    const auto before = [](const TaskDo* a, const TaskDo* b) { return deadlineOrder(*a, *b); };
    std::stable_sort(pinned.entering.begin(), pinned.entering.end(), before);
    auto records = changedRecords(sections.deadlineTasks.records(), pinned.leaving, before, pinned.entering, before);
    if (!records) return false;
    deadlineTasks = ListedTasks(tasks, std::move(*records));
  }
  std::vector<std::pair<std::size_t, ListedTasks>> changedLists;
  for (std::size_t place = 0; place < byList.size(); ++place) {
    Change& change = byList[place];
    if (change.empty()) continue;
    const ProjectTasksList* list = sections.projectTaskLists.find(cache.listed_[place].id);
    // The list holds the tasks in the collection's order: the older version's while the tasks as
    // they were are found, the new one's while the new versions are placed.
    const auto olderOrder = [&cache](const TaskDo* a, const TaskDo* b) {
      return cache.tasks_.indexOf(a->id).value_or(0) < cache.tasks_.indexOf(b->id).value_or(0);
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
    const Project& project = cache.listed_[place];
    if (listed.empty()) {
      lists.remove(project.id);
    } else if (ProjectTasksList* list = lists.findMutable(project.id)) {
      list->tasks = std::move(listed);
    } else {
      const auto at = std::partition_point(lists.begin(), lists.end(), [&](const ProjectTasksList& shown) {
        return cache.placeOfList_.at(shown.id) < place;
      });
      lists.insert(ProjectTasksList{project.id, project, std::move(listed)}, static_cast<std::size_t>(at - lists.begin()));
    }
  }

  // The new versions' instants bound how far the moment may move before the next build.
  DayTasksSectionsCache::Basis& basis = *cache.basis_;
  basis.now.reference = now;
  basis.date.reference = moment.date;
  if (basis.weekEnd) basis.weekEnd->reference = moment.weekEnd;
  for (const TaskDo* task : difference->newer) basis.note(*task);
  cache.tasks_ = tasks;
  return true;
}

DayTasksSections DayTasksSectionsBuilder::buildInFull(const Platform::IdentifiedArray<Area>& areas,
                                                      const Platform::IdentifiedArray<Project>& projects,
                                                      const Platform::IdentifiedArray<TaskDo>& tasks,
                                                      const Moment& moment, DayTasksSectionsCache* cache) const {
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
  if (cache != nullptr) {
    cache->listed_.clear();
    cache->placeOfList_.clear();  // filled once the pass below no longer reads `places`
    for (const Project* project : listed) cache->listed_.push_back(*project);
  }

  // One pass over the collection in its order, which is each list's order: a task's fields are
  // read while it is at hand, and only a shown task's project is looked up.
  std::vector<const TaskDo*> deadlineTasks;
  std::vector<std::vector<const TaskDo*>> shown(listed.size());
  DayTasksSectionsCache::Basis* const basis = cache != nullptr && cache->basis_ ? &*cache->basis_ : nullptr;
  for (const TaskDo& task : tasks) {
    if (basis != nullptr) basis->note(task);  // the instants seen
    const Place place = placeOf(task, moment);
    if (place == Place::hidden) continue;
    const auto list = places.find(task.projectID);
    if (list == places.end()) continue;
    (place == Place::deadlines ? deadlineTasks : shown[list->second]).push_back(&task);
  }
  if (cache != nullptr) cache->placeOfList_ = std::move(places);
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
