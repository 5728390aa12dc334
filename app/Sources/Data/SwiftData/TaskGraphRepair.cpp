/*
 * Finds the next single repair of a task by testing conditions in a fixed order and returning a
 * changed copy at the first that holds. The input stays untouched, and the caller brings the
 * answers about stored sections and projects. A repair makes its own condition false, so asking
 * again with the returned copy moves on until nullopt ends the stage.
 */
#include "app/Sources/Data/SwiftData/TaskGraphRepair.hpp"

#include "app/Sources/Data/SwiftData/TaskListID.hpp"

namespace Vorna::TaskGraphRepair {

namespace {

ZelCore::TaskDo filedInInbox(ZelCore::TaskDo task) {
  task.projectID = TaskListID::inbox;
  task.sectionID = TaskListID::inbox;
  return task;
}

// The restore target names no project of the snapshot, or names the task's own list. The inbox is
// a base project, always in the snapshot; testing it apart also keeps the repair from repeating.
bool restoreTargetIsInvalid(const ZelCore::TaskDo& task, std::string_view ownList, const NamesProject& namesProject) {
  if (task.beforeDoneProjectID == TaskListID::inbox) {
    return false;
  }
  // The lookup runs last, so it is not asked about an empty id or the task's own list.
  return task.beforeDoneProjectID == ownList || task.beforeDoneProjectID.empty() ||
         !namesProject(task.beforeDoneProjectID);
}

}  // namespace

std::optional<ZelCore::TaskDo> inboxSectionRepair(const ZelCore::TaskDo& task, bool sectionStored) {
  if (task.projectID != TaskListID::inbox || task.sectionID == TaskListID::inbox || sectionStored) {
    return std::nullopt;
  }
  return filedInInbox(task);
}

std::optional<ZelCore::TaskDo> nextBuiltInListRepair(const ZelCore::TaskDo& task, const NamesProject& namesProject,
                                                     Platform::Date now) {
  const bool inCompleted = task.projectID == TaskListID::completed;
  const bool inDeleted = task.projectID == TaskListID::deleted;
  if (!inCompleted && !inDeleted) {
    return std::nullopt;
  }
  auto repaired = task;
  // A done task in "completed" with section "s1" and no completion date gets its section in one
  // call and its date in the next.
  if (task.sectionID != task.projectID) {
    repaired.sectionID = task.projectID;
    return repaired;
  }
  if (inCompleted) {
    // Leaving the list ends this stage, so the dates and the restore target stay as they are.
    if (!task.done) {
      return filedInInbox(task);
    }
    if (!task.completionDate) {
      repaired.completionDate = now;
      return repaired;
    }
    if (task.deletionDate) {
      repaired.deletionDate.reset();
      return repaired;
    }
  } else if (!task.deletionDate) {
    repaired.deletionDate = now;
    return repaired;
  }
  if (restoreTargetIsInvalid(task, task.projectID, namesProject)) {
    repaired.beforeDoneProjectID = TaskListID::inbox;
    repaired.beforeDoneSectionID = TaskListID::inbox;
    return repaired;
  }
  return std::nullopt;
}

std::optional<ZelCore::TaskDo> projectReferenceRepair(const ZelCore::TaskDo& task, bool sectionStored,
                                                      bool projectStored) {
  if (TaskListID::isBuiltIn(task.projectID)) {
    return std::nullopt;
  }
  const bool ownList = task.sectionID == task.projectID;
  // This needs a stored project: with "p1" and "s1" both missing, the task falls through to the
  // inbox instead of "p1"/"p1".
  if (!sectionStored && projectStored && !ownList) {
    auto repaired = task;
    repaired.sectionID = task.projectID;
    return repaired;
  }
  if (!projectStored) {
    return filedInInbox(task);
  }
  return std::nullopt;
}

// With a rule, both dates set and the flag false, three calls each return a repair and the fourth
// returns nullopt.
std::optional<ZelCore::TaskDo> nextRepeatRuleRepair(const ZelCore::TaskDo& task, bool storedRuleUnreadable) {
  auto repaired = task;
  if (task.recurrence) {
    if (task.startDate) {
      repaired.startDate.reset();
      return repaired;
    }
    if (task.endDate) {
      repaired.endDate.reset();
      return repaired;
    }
    if (task.isRepeating == false) {
      repaired.isRepeating = true;
      return repaired;
    }
    return std::nullopt;
  }
  if (task.isRepeating == true && !storedRuleUnreadable) {
    repaired.isRepeating = false;
    return repaired;
  }
  return std::nullopt;
}

}  // namespace Vorna::TaskGraphRepair
