/*
 * Computes where a task goes and how lists are numbered, working on values alone: tasks come in by
 * value or const reference and the result is returned for the caller to save. Completing and
 * restoring are a pair, joined by the beforeDone ids: one writes them, the other reads them back.
 * For the index sweep, tasks are grouped by section, sorted and tested for narrow gaps, and a list
 * in ascending order can then be renumbered.
 */
#include "app/Sources/Data/SwiftData/TaskListRules.hpp"

#include <algorithm>
#include <unordered_map>

#include "app/Sources/Data/SwiftData/TaskListID.hpp"

namespace Vorna::TaskListRules {

std::int64_t nextIndex(const std::vector<ZelCore::TaskDo>& list) {
  if (list.empty()) {
    return 0;
  }
  // The maximum is searched for, so the list may come in any order: indexes 0, 3072, 1024 give
  // 4096.
  const auto greatest = std::max_element(list.begin(), list.end(), [](const auto& a, const auto& b) {
                          return a.index < b.index;
                        })->index;
  return nextIndexAfter(greatest);
}

// A greatest index of 0 is not an empty list: it gives 1024, while nullopt gives 0.
std::int64_t nextIndexAfter(std::optional<std::int64_t> greatest) { return greatest ? *greatest + indexSpacing : 0; }

ZelCore::TaskDo makeNewTask(std::string id, std::string projectID, std::string listID, std::int64_t index,
                            Platform::Date creationDate) {
  ZelCore::TaskDo::Fields fields;
  fields.id = std::move(id);
  // The remembered place starts as the current one, and must be copied before the ids are moved
  // from below.
  fields.beforeDoneProjectID = projectID;
  fields.beforeDoneSectionID = listID;
  fields.projectID = std::move(projectID);
  fields.sectionID = std::move(listID);
  fields.index = index;
  fields.creationDate = creationDate;
  fields.coins = 1;
  fields.priority = 1;
  fields.isRepeating = false;
  return ZelCore::TaskDo(std::move(fields));
}

CompletionBranch completionBranch(const ZelCore::TaskDo& task) {
  if (task.projectID == TaskListID::deleted) {
    return CompletionBranch::toggleInDeleted;
  }
  if (task.projectID == TaskListID::completed) {
    return CompletionBranch::uncomplete;
  }
  return CompletionBranch::complete;
}

// The task stays in "deleted" and its deletion date is not touched.
ZelCore::TaskDo toggledInDeleted(ZelCore::TaskDo task, Platform::Date now) {
  if (task.done) {
    task.done = false;
    task.completionDate.reset();
  } else {
    task.done = true;
    task.completionDate = now;
  }
  return task;
}

ZelCore::TaskDo completed(ZelCore::TaskDo task, Platform::Date now) {
  // Remember the place before the ids are overwritten: a task in "p1"/"s1" ends in
  // "completed"/"completed" with "p1"/"s1" kept for `restored`.
  task.beforeDoneProjectID = task.projectID;
  task.beforeDoneSectionID = task.sectionID;
  task.completionDate = now;
  task.done = true;
  task.sectionID = TaskListID::completed;
  task.projectID = TaskListID::completed;
  return task;
}

bool restoreNeedsSectionLookup(const ZelCore::TaskDo& task) {
  return !TaskListID::isBuiltIn(task.beforeDoneSectionID);
}

ZelCore::TaskDo restored(ZelCore::TaskDo task, const std::optional<std::string>& storedSectionID) {
  task.completionDate.reset();
  task.done = false;
  // A built-in list uses one id for both fields, so the remembered section id alone decides and
  // the remembered project id is not read.
  if (!restoreNeedsSectionLookup(task)) {
    task.projectID = task.beforeDoneSectionID;
    task.sectionID = task.beforeDoneSectionID;
  } else {
    task.projectID = task.beforeDoneProjectID;
    // With "p1"/"s1" remembered and "s1" gone, the task lands in "p1"/"p1".
    task.sectionID = storedSectionID ? *storedSectionID : task.beforeDoneProjectID;
  }
  return task;
}

std::int64_t adjustedCompletedCount(std::optional<std::int64_t> count, bool completing) {
  return count.value_or(0) + (completing ? 1 : -1);
}

std::optional<ZelCore::TaskDo> moved(ZelCore::TaskDo task, const std::string& targetID,
                                     const std::optional<std::string>& sectionProjectID, bool projectStored) {
  if (TaskListID::isBuiltIn(targetID)) {
    // The remembered place moves along, so a later restore does not lead back to the list held
    // before the move.
    task.sectionID = task.beforeDoneSectionID = task.projectID = task.beforeDoneProjectID = targetID;
    task.hadChanges = true;
    return task;
  }
  if (!sectionProjectID && !projectStored) {
    return std::nullopt;
  }
  task.sectionID = task.beforeDoneSectionID = targetID;
  // A section match wins over a project match; a project target becomes both ids, its own list.
  task.projectID = task.beforeDoneProjectID = sectionProjectID ? *sectionProjectID : targetID;
  return task;
}

ZelCore::TaskDo softDeleted(ZelCore::TaskDo task, Platform::Date now) {
  task.projectID = TaskListID::deleted;
  task.sectionID = TaskListID::deleted;
  task.deletionDate = now;
  task.hadChanges = true;
  return task;
}

// Index, coins, priority and the done state do not count as content here.
bool isBlank(const ZelCore::TaskDo& task) {
  return task.title.empty() && task.notes.empty() && !task.deadline && !task.reminder && !task.startDate &&
         !task.endDate && !task.endRepeatDate && !task.recurrence && task.isRepeating != true && task.tags.empty() &&
         task.attachments.empty();
}

std::vector<ZelCore::TaskDo> renumbered(const std::vector<ZelCore::TaskDo>& list) {
  std::vector<ZelCore::TaskDo> changed;
  std::int64_t position = 0;
  for (const auto& task : list) {
    // Indexes 0, 1024, 5000 return just the third task, now at 2048; unchanged tasks still take up
    // a position.
    const auto index = position * indexSpacing;
    if (task.index != index) {
      auto renumberedTask = task;
      renumberedTask.index = index;
      changed.push_back(std::move(renumberedTask));
    }
    ++position;
  }
  return changed;
}

bool isCrowded(const std::vector<std::int64_t>& ascendingIndexes, std::int64_t threshold) {
  // Cast to unsigned below, a negative threshold would become huge and make nearly any list look
  // crowded.
  if (threshold < 0) {
    return false;
  }
  for (std::size_t i = 1; i < ascendingIndexes.size(); ++i) {
    // b >= a, so b - a lies in 0 … 2^64 - 1: exact in unsigned arithmetic even where the signed
    // difference would overflow.
    const auto gap = static_cast<std::uint64_t>(ascendingIndexes[i]) - static_cast<std::uint64_t>(ascendingIndexes[i - 1]);
    // Equal indexes have gap 0 and so count as crowded even at threshold 0.
    if (gap <= static_cast<std::uint64_t>(threshold)) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> crowdedLists(const std::vector<ZelCore::TaskDo>& tasks, std::int64_t threshold) {
  std::unordered_map<std::string, std::size_t> place;
  IndexesByList lists;
  for (const auto& task : tasks) {
    // The map stores a list's position in `lists`, which keeps first-appearance order; size() is
    // the slot a new list is about to take.
    auto [entry, inserted] = place.try_emplace(task.sectionID, lists.size());
    if (inserted) {
      lists.emplace_back(task.sectionID, std::vector<std::int64_t>{});
    }
    lists[entry->second].second.push_back(task.index);
  }
  return crowdedLists(std::move(lists), threshold);
}

std::vector<std::string> crowdedLists(IndexesByList lists, std::int64_t threshold) {
  std::vector<std::string> crowded;
  for (auto& [listID, indexes] : lists) {
    if (listID == TaskListID::completed || listID == TaskListID::deleted || listID == TaskListID::recentlyDeleted) {
      continue;
    }
    if (indexes.size() < 2) {
      continue;
    }
    // `isCrowded` compares neighbours and relies on ascending order; `lists` is this function's
    // own copy, so sorting in place is fine.
    std::sort(indexes.begin(), indexes.end());
    if (isCrowded(indexes, threshold)) {
      crowded.push_back(listID);
    }
  }
  return crowded;
}

}  // namespace Vorna::TaskListRules
