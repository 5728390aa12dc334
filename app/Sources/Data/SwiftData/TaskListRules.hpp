#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"

// The pure rules of the task store's operations: where a task goes when it is added, completed,
// restored, moved or deleted, and how a list is renumbered. The store reads and saves; these decide.
namespace Vorna::TaskListRules {

// The spacing of indexes within a list.
inline constexpr std::int64_t indexSpacing = 1024;

// --- adding ----------------------------------------------------------------------------------------
// The index of a task added after the last one of a list: the greatest index plus the spacing, 0 in
// an empty list.
std::int64_t nextIndex(const std::vector<ZelCore::TaskDo>& list);
// The same from the list's greatest index alone (nothing for an empty list).
std::int64_t nextIndexAfter(std::optional<std::int64_t> greatest);
// The empty task the store builds for an add without a given task. `listID` is the section when
// one was given, else the project.
ZelCore::TaskDo makeNewTask(std::string id, std::string projectID, std::string listID, std::int64_t index,
                            Platform::Date creationDate);

// --- completing --------------------------------------------------------------------------------
enum class CompletionBranch {
  // In "deleted": only done and the completion date flip.
  toggleInDeleted,
  // In "completed": back to where it stood.
  uncomplete,
  // Anywhere else: into "completed", remembering where it stood.
  complete,
};
CompletionBranch completionBranch(const ZelCore::TaskDo& task);

ZelCore::TaskDo toggledInDeleted(ZelCore::TaskDo task, Platform::Date now);
ZelCore::TaskDo completed(ZelCore::TaskDo task, Platform::Date now);
// Whether restoring needs the stored section of beforeDoneSectionID (it is no built-in list).
bool restoreNeedsSectionLookup(const ZelCore::TaskDo& task);
// Restored from "completed": done false, no completion date, back into the remembered place;
// `storedSectionID` is the id of the stored section found for beforeDoneSectionID (none: the
// section is gone and the task goes to its project's own list).
ZelCore::TaskDo restored(ZelCore::TaskDo task, const std::optional<std::string>& storedSectionID);
// The user's count of completed tasks after a completion (+1) or a restore (-1); absent counts as 0.
std::int64_t adjustedCompletedCount(std::optional<std::int64_t> count, bool completing);

// --- moving ----------------------------------------------------------------------------------------
// The task filed in the target: a built-in list, a section (`sectionProjectID` is its project) or a
// project (`projectStored`). Nothing when the target names nothing stored.
std::optional<ZelCore::TaskDo> moved(ZelCore::TaskDo task, const std::string& targetID,
                                     const std::optional<std::string>& sectionProjectID, bool projectStored);

// --- deleting --------------------------------------------------------------------------------------
// Into the recently deleted list, stamped `now`; every other field kept.
ZelCore::TaskDo softDeleted(ZelCore::TaskDo task, Platform::Date now);
// Whether the task holds nothing a user could lose: no title, notes, dates, reminder, repeat rule,
// tags or attachments.
bool isBlank(const ZelCore::TaskDo& task);

// --- order -----------------------------------------------------------------------------------------
// The tasks of a list (already in ascending index order) that a renumbering changes, with their new
// index position × spacing, in list order.
std::vector<ZelCore::TaskDo> renumbered(const std::vector<ZelCore::TaskDo>& list);
// Whether two neighbours of ascending indexes are at most `threshold` apart (exact for any pair of
// 64-bit indexes; fewer than two indexes are never crowded).
bool isCrowded(const std::vector<std::int64_t>& ascendingIndexes, std::int64_t threshold);
// The list ids the index sweep renumbers: lists of at least two tasks, crowded, and not "completed",
// "deleted" or "recentlyDeleted". One pass over the tasks, grouped by sectionID, in the order the
// lists first appear.
std::vector<std::string> crowdedLists(const std::vector<ZelCore::TaskDo>& tasks, std::int64_t threshold);
// The same of each list's task indexes (a list id with every index of its tasks), in their order.
using IndexesByList = std::vector<std::pair<std::string, std::vector<std::int64_t>>>;
std::vector<std::string> crowdedLists(IndexesByList lists, std::int64_t threshold);

}  // namespace Vorna::TaskListRules
