#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"

// The repairs of the task-graph integrity pass, as pure steps. Each function looks at the working
// copy of one task and returns the copy with its next repair made, or nothing when that stage has
// no further repair for it. The pass saves each returned copy before asking again, so a task that
// needs several repairs is saved once per repair, each save carrying the ones before it. `now` is
// read by the caller for each step (a repair that sets a date to the current time uses it).
namespace Vorna::TaskGraphRepair {

// Whether the pass's project snapshot holds a project with exactly this id.
using NamesProject = std::function<bool(const std::string&)>;

// A task filed in "inbox" whose section is not "inbox": when no stored section has its
// sectionID, back into "inbox"/"inbox". `sectionStored` is the store's answer for that sectionID.
std::optional<ZelCore::TaskDo> inboxSectionRepair(const ZelCore::TaskDo& task, bool sectionStored);

// A task filed in "completed" or "deleted": section equal to the list; a completed list's task that
// is not done goes to the inbox (and nothing else is checked); a done one gets a completion date and
// loses a deletion date; a deleted one gets a deletion date; a restore target that names no project
// (or the task's own list) becomes "inbox"/"inbox". Nothing for tasks of other lists.
std::optional<ZelCore::TaskDo> nextBuiltInListRepair(const ZelCore::TaskDo& task, const NamesProject& namesProject,
                                                     Platform::Date now);

// A task of a user project: a missing section sends it to its project's own list, a missing
// project to the inbox; at most one repair. The answers are the store's at the moment of the visit.
std::optional<ZelCore::TaskDo> projectReferenceRepair(const ZelCore::TaskDo& task, bool sectionStored,
                                                      bool projectStored);

// Every visited task: a task with a repeat rule keeps no start or end date and its repeat flag is
// not false; a task without a rule does not keep the flag true — unless `storedRuleUnreadable`
// (the stored record holds rule text this version cannot read: clearing the flag would erase it).
std::optional<ZelCore::TaskDo> nextRepeatRuleRepair(const ZelCore::TaskDo& task, bool storedRuleUnreadable);

}  // namespace Vorna::TaskGraphRepair
