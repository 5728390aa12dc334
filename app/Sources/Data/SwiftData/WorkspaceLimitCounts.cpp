/*
 * Works out from plain values whether writing a batch would push a list past its limit. The
 * project and task checks tally what is stored per area or project, then replay the batch on that
 * tally: a new record raises one count, a move lowers the old count and raises the new one. Keys
 * that gained a record are collected on the way and compared with the limit only once the whole
 * batch is applied, so moves in and out of the same list offset each other. The area check needs
 * just one total.
 */
#include "app/Sources/Data/SwiftData/WorkspaceLimitCounts.hpp"

#include <algorithm>
#include <unordered_set>

#include "app/Sources/Data/Models/WorkspaceLimits.hpp"

namespace Vorna {

namespace {

constexpr std::string_view inboxID = "inbox";
constexpr std::string_view completedID = "completed";
constexpr std::string_view deletedID = "deleted";
constexpr std::string_view noAreaID = "noArea";

using CountsByID = std::unordered_map<std::string, std::int64_t>;

// The last occurrence of each id, in the order of first appearance.
template <class T>
std::vector<const T*> lastOfEachID(const std::vector<T>& records) {
  // Maps each id to its index in `result`, so a repeat overwrites the earlier pointer in place:
  // records a1, b1, a2 give a2, b1. The pointers lead into `records`, which must outlive the
  // result.
  std::unordered_map<std::string, std::size_t> slot;
  std::vector<const T*> result;
  for (const auto& record : records) {
    const auto [it, inserted] = slot.try_emplace(record.id, result.size());
    if (inserted) {
      result.push_back(&record);
    } else {
      result[it->second] = &record;
    }
  }
  return result;
}

// The floor at zero matters when a tally and a stored placement disagree: from -1, a later arrival
// would bring the count to 0 and go unnoticed.
void lower(CountsByID& counts, const std::string& key) {
  auto& count = counts[key];
  count = std::max<std::int64_t>(0, count - 1);
}

// Only the lists that receive a record are checked: one already over its limit (an import, another
// device) blocks nothing but a new entry into it.
bool receivingWithin(const CountsByID& counts, const std::unordered_set<std::string>& receiving, std::int64_t limit) {
  // `at` throws on an absent key, so callers must raise a key's count before adding it to
  // `receiving`. A count equal to the limit still passes.
  return std::ranges::none_of(receiving, [&](const std::string& key) { return counts.at(key) > limit; });
}

}  // namespace

std::optional<std::string> WorkspaceLimitCounts::effectiveProjectID(std::string_view projectID,
                                                                    std::string_view sectionID,
                                                                    const SectionProjects& sections) {
  std::string candidate(projectID);
  // With s1 mapped to p2, a task in p1 under s1 resolves to p2. A section that is not in the map
  // leaves the task with p1.
  if (dependsOnSection(projectID, sectionID) && !sections.empty()) {
    if (const auto section = sections.find(std::string(sectionID)); section != sections.end()) {
      candidate = section->second;
    }
  }
  // Tested after the section lookup, so a section that belongs to a built-in list also yields no
  // project.
  if (candidate == completedID || candidate == deletedID) return std::nullopt;
  return candidate;
}

bool WorkspaceLimitCounts::dependsOnSection(std::string_view projectID, std::string_view sectionID) {
  return projectID != inboxID && projectID != completedID && projectID != deletedID && sectionID != projectID;
}

bool WorkspaceLimitCounts::everyListCountsTowardItsProject(const std::vector<TaskListTally>& storedLists,
                                                           const SectionProjects& sections) {
  // An empty optional never equals a project id, so a list filed directly under "completed" or
  // "deleted" makes this false; callers leave those lists out first.
  return std::ranges::all_of(storedLists, [&](const TaskListTally& list) {
    return effectiveProjectID(list.projectID, list.sectionID, sections) == list.projectID;
  });
}

bool WorkspaceLimitCounts::isCountedProject(const ZelCore::Project& project) {
  // The ids are tested besides the flag, so a built-in project stored without the flag is still
  // left out.
  return !project.baseProject && !project.isCompleted && project.id != inboxID && project.id != completedID &&
         project.id != deletedID;
}

bool WorkspaceLimitCounts::areasWithinLimit(const std::vector<std::string>& storedAreaIDs,
                                            const std::vector<ZelCore::Area>& givenAreas) {
  const std::unordered_set<std::string> stored(storedAreaIDs.begin(), storedAreaIDs.end());
  const auto existing =
      static_cast<std::int64_t>(std::ranges::count_if(storedAreaIDs, [](const auto& id) { return id != noAreaID; }));
  // A set, so a new area given twice in one batch adds one.
  std::unordered_set<std::string> added;
  for (const auto& area : givenAreas) {
    if (area.id != noAreaID && !stored.contains(area.id)) added.insert(area.id);
  }
  return existing + static_cast<std::int64_t>(added.size()) <= WorkspaceLimits::maxAreasPerUser;
}

bool WorkspaceLimitCounts::projectsWithinLimit(const std::vector<ZelCore::Project>& storedProjects,
                                               const std::vector<ZelCore::Project>& givenProjects) {
  // A stored duplicate id keeps its first record, as a lookup by id would find it.
  std::unordered_map<std::string, const ZelCore::Project*> storedByID;
  CountsByID counts;
  for (const auto& project : storedProjects) {
    storedByID.try_emplace(project.id, &project);
    if (isCountedProject(project)) ++counts[project.areaID];
  }
  std::unordered_set<std::string> receiving;
  for (const auto* project : lastOfEachID(givenProjects)) {
    if (!isCountedProject(*project)) continue;
    const auto stored = storedByID.find(project->id);
    if (stored == storedByID.end()) {
      ++counts[project->areaID];
      receiving.insert(project->areaID);
      continue;
    }
    const auto& old = *stored->second;
    if (!isCountedProject(old) || old.areaID == project->areaID) continue;
    // Moving a project from an area with 5 to one with 7 leaves 4 and 8, and only the second is
    // checked.
    lower(counts, old.areaID);
    ++counts[project->areaID];
    receiving.insert(project->areaID);
  }
  return receivingWithin(counts, receiving, WorkspaceLimits::maxProjectsPerArea);
}

bool WorkspaceLimitCounts::tasksWithinLimit(const std::vector<TaskListTally>& storedLists,
                                            const SectionProjects& sections,
                                            const std::unordered_map<std::string, TaskPlacement>& storedPlacements,
                                            const std::vector<ZelCore::TaskDo>& givenTasks) {
  CountsByID counts;
  for (const auto& list : storedLists) {
    if (const auto project = effectiveProjectID(list.projectID, list.sectionID, sections)) {
      // Several lists can fold into one project: 40 tasks in its own list and 10 in one of its
      // sections make 50.
      counts[*project] += list.count;
    }
  }
  std::unordered_set<std::string> receiving;
  for (const auto* task : lastOfEachID(givenTasks)) {
    const auto now = effectiveProjectID(task->projectID, task->sectionID, sections);
    // A stored task missing from `storedPlacements` is taken for a new one and would be counted
    // twice, so the caller must supply the placement of each given task that is stored.
    const auto stored = storedPlacements.find(task->id);
    if (stored != storedPlacements.end()) {
      const auto old = effectiveProjectID(stored->second.projectID, stored->second.sectionID, sections);
      // Compares resolved projects, so a move between sections of one project changes nothing, nor
      // does one between "completed" and "deleted", where both sides are empty.
      if (now == old) continue;
      if (old) lower(counts, *old);
    }
    // A task moved to "completed" only lowers its old project; one coming back from there only
    // raises the new one.
    if (now) {
      ++counts[*now];
      receiving.insert(*now);
    }
  }
  return receivingWithin(counts, receiving, WorkspaceLimits::maxTasksPerProject);
}

}  // namespace Vorna
