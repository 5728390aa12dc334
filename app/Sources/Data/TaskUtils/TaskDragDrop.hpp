#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Models/DragDirection.hpp"
#include "app/Sources/Data/Models/TaskDropTarget.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"

// What happens when a dragged task is dropped: next to another task, into a section, or onto a
// time in the planner; and the clearing of the drag state and the task selection afterwards.
//
// A drop moves one task and saves it through the task store's update, which stores it and
// publishes it into "allTasks". The drag state (dragged ids, hovered target, direction,
// positions) lives in in-memory shared keys that the task rows fill while dragging; each key is
// read and written under its own lock, one at a time.
namespace Vorna::TaskUtils {

// The spacing of task indexes within a section: a drop computes the new index from its
// neighbours, and the section is renumbered only when two neighbours leave no integer between them.
inline constexpr std::int64_t indexStep = 1024;

// --- the order within a section (pure) -----------------------------------------------------------
// The tasks filed in the section (by sectionID), by ascending index; equal indexes keep the order
// of `tasks`.
std::vector<ZelCore::TaskDo> sectionList(const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks,
                                         std::string_view sectionID);
// Whether a task inserted at `position` has no free index between its neighbours there.
bool isCrowdedAt(const std::vector<ZelCore::TaskDo>& list, std::size_t position);
// The index of a task inserted at `position` of the list: 0 in an empty list, the first index minus
// the step at the top, the last index plus the step at or past the end, else the midpoint of the
// neighbours rounded down. Nothing when the index would leave the 64-bit range (the section must be
// renumbered first).
std::optional<std::int64_t> insertionIndex(const std::vector<ZelCore::TaskDo>& list, std::size_t position);

// --- drops -------------------------------------------------------------------------------------
// Called on the main thread when a drag ends (no target: the hovered one in "taskDropTarget") or
// when the planner takes a drop (its target). Goes on only for a task among the dragged ones or
// with an explicit target; no target or `unknown` only resets the drag state. Otherwise the drop
// runs in a task of its own and this returns at once. Failures are logged on `logger`.
void handleDrop(const std::string& taskID, std::optional<TaskDropTarget> target, Platform::Logger logger);

// Carries out the drop on `target` and clears the selection. On a task it moves the first of the
// dragged tasks (or `taskID` when none is listed) next to it; on a section or a planner time it
// moves `taskID`; on a project it does nothing.
[[nodiscard]] Platform::Async<void> performDrop(TaskDropTarget target,
                                                Platform::Shared<std::vector<std::string>> draggedTasks,
                                                std::string taskID, Platform::Shared<DragDirection> dragDirection,
                                                Platform::Logger logger);

// Puts the dragged task before the target task (after it for `down`), in the target's section and
// project. The target and its section are read from the task store, so the index fits what is
// stored even while "allTasks" lags behind a renumbering. A missing task or a task dropped on
// itself changes nothing. True when the moved task was saved; a failed save is logged on `logger`
// and shown as "Error updating task".
[[nodiscard]] Platform::Async<bool> moveTaskNextToTask(std::string draggedID, std::string targetID,
                                                       DragDirection direction, Platform::Logger logger);

// Renumbers the section through the task store when inserting at `position` finds no free index,
// then replaces `list` by the section list read anew from the store, without `excludedID`. A failed
// renumbering is ignored. `list` is changed in place: the caller awaits the call at once.
[[nodiscard]] Platform::Async<void> makeRoomForInsertion(std::string sectionID, std::size_t position,
                                                         std::vector<ZelCore::TaskDo>& list,
                                                         std::string excludedID = {});

// Puts the task at the top of the section, in the section's project. A project's own list (its
// id, the tasks outside any section; "inbox") is not a stored section: the task then takes that id
// as both section and project. The list is read from the task store. True when the task was saved.
[[nodiscard]] Platform::Async<bool> moveTaskToSection(std::string taskID, std::string sectionID,
                                                      Platform::Logger logger);

// Gives the stored task a one-hour slot starting at `date`, both ends with their time of day.
[[nodiscard]] Platform::Async<void> scheduleTaskOnDate(std::string taskID, Platform::Date date,
                                                       Platform::Logger logger);

// --- clearing ----------------------------------------------------------------------------------
// Empties "draggedTasks", clears "taskDropTarget", zeroes "dragPosition" and
// "initialDragPosition" and sets "dragDirection" to none, in this order.
void resetDragState();
// resetDragState, then empties "highlightedTasks" and clears "selectedTask" and "focusedField".
void clearTaskSelection();

}  // namespace Vorna::TaskUtils
