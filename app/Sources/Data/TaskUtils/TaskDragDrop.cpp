/*
 * Carries out the drop of a dragged task. handleDrop settles the target and spawns performDrop,
 * which moves the task beside another one, moves it to the top of a list or schedules it on a
 * date, and then clears the drag and the selection. The order in a list rests on spaced 64-bit
 * indexes: a moved task gets a number beside or between its neighbours, and the store renumbers
 * the list only when there is no room. Positions are worked out on the stored list without the
 * dragged task, so that its old index is never taken for a neighbour's.
 */
#include "app/Sources/Data/TaskUtils/TaskDragDrop.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna::TaskUtils {

namespace {

using ZelCore::TaskDo;

// The exact distance from `lower` up to `upper` (upper >= lower), for any two 64-bit indexes.
std::uint64_t distanceUp(std::int64_t lower, std::int64_t upper) {
  // Signed subtraction could overflow for indexes far apart. Unsigned arithmetic wraps to the
  // exact result: from -3 up to 4 it gives 7, and the whole 64-bit range still fits.
  return static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower);
}

std::shared_ptr<TaskDatabase> taskStore() { return Platform::Dependency<DataManagerKey>{}().taskDB; }
Platform::Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }


void reportMoveFailure(const std::exception& error, const Platform::Logger& logger) {
  WarningHelper::showError(error, "Error updating task");
  logger.error("Error updating task index: {}", Platform::priv(std::string(error.what())));
}

// The stored list of the section by index, without `excludedID`; a failed read gives none.
Platform::Async<std::vector<TaskDo>> storedList(std::string sectionID, std::string excludedID) {
  std::vector<TaskDo> list;
  try {
    auto reading = taskStore()->fetchTasksInSection(std::move(sectionID));
    list = co_await std::move(reading);
  } catch (const std::exception&) {
    // For an empty list insertionIndex answers 0, so a move still goes on after a failed read.
    list.clear();
  }
  if (!excludedID.empty()) std::erase_if(list, [&](const TaskDo& t) { return t.id == excludedID; });
  co_return list;
}

// A failed read and a missing task both come back as nothing, and the moves treat them alike by
// saving nothing.
Platform::Async<std::optional<TaskDo>> storedTask(std::string id) {
  try {
    auto reading = taskStore()->fetchTask(std::move(id));
    co_return co_await std::move(reading);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

// Files the task at `index` in the list `sectionID` of `projectID` and saves it.
Platform::Async<bool> saveMoved(TaskDo task, std::int64_t index, std::string sectionID, std::string projectID,
                                const Platform::Logger& logger) {
  task.index = index;
  task.sectionID = std::move(sectionID);
  // The list a task is filed in belongs to a project: a task that kept its former project while
  // taking a list of another would be put back by the next integrity pass, undoing the drop.
  task.projectID = std::move(projectID);
  try {
    auto saving = taskStore()->updateTask(std::move(task), now());
    co_await std::move(saving);
  } catch (const std::exception& error) {
    reportMoveFailure(error, logger);
    co_return false;
  }
  co_return true;
}

}  // namespace

// --- the order within a section ------------------------------------------------------------------

std::vector<TaskDo> sectionList(const Platform::IdentifiedArray<TaskDo>& tasks, std::string_view sectionID) {
  std::vector<TaskDo> list;
  for (const auto& task : tasks) {
    if (task.sectionID == sectionID) list.push_back(task);
  }
  // The sort is stable, so tasks with equal indexes keep the order they have in the shared
  // collection.
  std::stable_sort(list.begin(), list.end(), [](const TaskDo& a, const TaskDo& b) { return a.index < b.index; });
  return list;
}

// Tells whether no whole number lies strictly between the two neighbours of `position`: 4 and 5
// are crowded, 4 and 6 leave 5 free. The start and the end have one neighbour at most and never
// count as crowded. The list must be in ascending order, as distanceUp requires.
bool isCrowdedAt(const std::vector<TaskDo>& list, std::size_t position) {
  if (position == 0 || position >= list.size()) return false;
  return distanceUp(list[position - 1].index, list[position].index) <= 1;
}

// Gives the index for a task put at `position`: one step beyond the first or last task, or the
// midpoint of two neighbours. Nothing comes back only when an end lies within one step of the
// 64-bit limit. A crowded place is not refused, since between 4 and 5 the midpoint is 4 again;
// makeRoomForInsertion has to run before this.
std::optional<std::int64_t> insertionIndex(const std::vector<TaskDo>& list, std::size_t position) {
  using Limits = std::numeric_limits<std::int64_t>;
  if (list.empty()) return 0;
  if (position == 0) {
    const auto first = list.front().index;
    // The step is added to the limit because subtracting it from `first` could already overflow.
    if (first < Limits::min() + indexStep) return std::nullopt;
    return first - indexStep;
  }
  if (position >= list.size()) {
    const auto last = list.back().index;
    if (last > Limits::max() - indexStep) return std::nullopt;
    return last + indexStep;
  }
  // Neighbours come in ascending order, so the half distance rounds down and the midpoint lies
  // between them, within range.
  const auto previous = list[position - 1].index;
  const auto next = list[position].index;
  // Between -10 and 5 the distance is 15, its half 7, and the index -3. Adding half the distance
  // avoids the sum of both indexes, which could overflow.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(previous) + distanceUp(previous, next) / 2);
}

// --- drops ---------------------------------------------------------------------------------------

void handleDrop(const std::string& taskID, std::optional<TaskDropTarget> target, Platform::Logger logger) {
  Platform::Shared hovered{SharedKeys::taskDropTarget};
  Platform::Shared dragged{SharedKeys::draggedTasks};
  Platform::Shared direction{SharedKeys::dragDirection};

  const bool explicitTarget = target.has_value();
  const auto effective = explicitTarget ? std::move(target) : hovered.value();
  const bool isDragged = dragged.withLock(
      [&](const std::vector<std::string>& ids) { return std::ranges::find(ids, taskID) != ids.end(); });
  // Without a target of its own, a drop counts only for a task that is being dragged; otherwise
  // the drag state stays untouched.
  if (!isDragged && !explicitTarget) return;

  if (!effective || std::holds_alternative<TaskDropTarget::Unknown>(effective->value)) {
    resetDragState();
    return;
  }
  // The shared handles are passed on, so performDrop reads the dragged ids and the direction when
  // it runs.
  Platform::spawn(performDrop(*effective, dragged, taskID, direction, std::move(logger)));
}

Platform::Async<void> performDrop(TaskDropTarget target, Platform::Shared<std::vector<std::string>> draggedTasks,
                                  std::string taskID, Platform::Shared<DragDirection> dragDirection,
                                  Platform::Logger logger) {
  if (const auto* onTask = std::get_if<TaskDropTarget::Task>(&target.value)) {
    // A drop on a task moves the first dragged id, and `taskID` only when that list is empty: with
    // "b" and "c" dragged and `taskID` "c", "b" moves. The other two targets use `taskID`.
    const auto first = draggedTasks.withLock(
        [](const std::vector<std::string>& ids) { return ids.empty() ? std::optional<std::string>() : ids.front(); });
    const std::string draggedID = first.value_or(taskID);
    if (!draggedID.empty()) {
      auto moving = moveTaskNextToTask(draggedID, onTask->id, dragDirection.value(), logger);
      co_await std::move(moving);
    }
  } else if (const auto* onSection = std::get_if<TaskDropTarget::Section>(&target.value)) {
    auto moving = moveTaskToSection(taskID, onSection->id, logger);
    co_await std::move(moving);
  } else if (const auto* onPlanner = std::get_if<TaskDropTarget::Planner>(&target.value)) {
    auto scheduling = scheduleTaskOnDate(taskID, onPlanner->date, logger);
    co_await std::move(scheduling);
  }
  // The moves' results are not looked at: drag and selection are cleared after a move that saved
  // nothing, too.
  clearTaskSelection();
}

// Places the dragged task before or after the target and gives it the target's section and
// project, so it also moves between lists. The result is true only once the save has succeeded.
Platform::Async<bool> moveTaskNextToTask(std::string draggedID, std::string targetID, DragDirection direction,
                                         Platform::Logger logger) {
  auto readingTarget = storedTask(targetID);
  const auto target = co_await std::move(readingTarget);
  auto readingDragged = storedTask(draggedID);
  const auto dragged = co_await std::move(readingDragged);
  if (!target || !dragged || target->id == dragged->id) {
    clearTaskSelection();
    co_return false;
  }

  auto reading = storedList(target->sectionID, dragged->id);
  auto list = co_await std::move(reading);
  const auto place = std::ranges::find(list, target->id, &TaskDo::id);
  // A target absent from the list, as after a failed read, puts the task at the start.
  std::size_t position = place == list.end() ? 0 : static_cast<std::size_t>(place - list.begin());
  // Down means after the target: in A, B, C with target B the position is 2, otherwise 1. The
  // limit matters for an empty list, where the position has to stay 0.
  if (direction == DragDirection::down) position = std::min(position + 1, list.size());

  // `list` may be replaced by a fresh read here. `position` is not looked up again, which relies
  // on the renumbering keeping the order.
  auto makingRoom = makeRoomForInsertion(target->sectionID, position, list, dragged->id);
  co_await std::move(makingRoom);
  auto index = insertionIndex(list, position);
  if (!index) {
    // Only indexes at the ends of the 64-bit range leave no room: renumber and place again.
    try {
      auto renumbering = taskStore()->reorderTasks(target->sectionID);
      co_await std::move(renumbering);
    } catch (const std::exception&) {
    }
    auto again = storedList(target->sectionID, dragged->id);
    list = co_await std::move(again);
    index = insertionIndex(list, position);
    // There is still no room, for instance because the renumbering failed; the dragged task is
    // then not saved.
    if (!index) co_return false;
  }
  // The renumbering may have saved the dragged task itself: move its latest copy.
  auto readingLatest = storedTask(dragged->id);
  const auto latest = co_await std::move(readingLatest);
  if (!latest) co_return false;
  auto saving = saveMoved(*latest, *index, target->sectionID, target->projectID, logger);
  co_return co_await std::move(saving);
}

// Renumbers the section when the place is crowded and reads `list` again; otherwise the store is
// not touched. The coroutine writes through a reference, so the caller must keep `list` alive
// until it has ended.
Platform::Async<void> makeRoomForInsertion(std::string sectionID, std::size_t position, std::vector<TaskDo>& list,
                                           std::string excludedID) {
  if (!isCrowdedAt(list, position)) co_return;
  try {
    auto renumbering = taskStore()->reorderTasks(sectionID);
    co_await std::move(renumbering);
  } catch (const std::exception&) {
    // The move goes on with the list as it stands in the store.
  }
  auto reading = storedList(std::move(sectionID), std::move(excludedID));
  list = co_await std::move(reading);
}

// Files the task at the top of a list. A section brings its own project along, while for the inbox
// or a project's own list the same id serves as both section and project. With an unknown list or
// a missing task nothing is saved and the selection is cleared.
Platform::Async<bool> moveTaskToSection(std::string taskID, std::string sectionID, Platform::Logger logger) {
  const auto sections = Platform::Shared(SharedKeys::allSections).value();
  std::optional<std::pair<std::string, std::string>> list;  // section id, project id
  if (const auto* section = sections.find(sectionID)) {
    list.emplace(section->id, section->projectID);
  } else if (sectionID == "inbox" || Platform::Shared(SharedKeys::allProjects).value().find(sectionID) != nullptr) {
    // A project's own list: "No Section" of a project, or the inbox.
    if (sectionID != "completed" && sectionID != "deleted") list.emplace(sectionID, sectionID);
  }
  auto readingTask = storedTask(taskID);
  const auto task = co_await std::move(readingTask);
  if (!list || !task) {
    clearTaskSelection();
    co_return false;
  }
  const auto& [listID, projectID] = *list;
  auto reading = storedList(listID, task->id);
  auto tasks = co_await std::move(reading);
  // The top has no neighbour above it, so it cannot be crowded; the only obstacle is a first index
  // too close to the lower limit.
  auto index = insertionIndex(tasks, 0);
  if (!index) {
    try {
      auto renumbering = taskStore()->reorderTasks(listID);
      co_await std::move(renumbering);
    } catch (const std::exception&) {
    }
    auto again = storedList(listID, task->id);
    index = insertionIndex(co_await std::move(again), 0);
    if (!index) co_return false;
  }
  auto readingLatest = storedTask(task->id);
  const auto latest = co_await std::move(readingLatest);
  if (!latest) co_return false;
  auto saving = saveMoved(*latest, *index, listID, projectID, logger);
  co_return co_await std::move(saving);
}

// Gives the task a one-hour slot from `date`, whatever its length was before: a drop at 14:00 ends
// at 15:00. A missing task ends the call silently, while a failed read or save is shown and
// logged.
Platform::Async<void> scheduleTaskOnDate(std::string taskID, Platform::Date date, Platform::Logger logger) {
  try {
    const auto store = taskStore();
    auto reading = store->fetchTask(std::move(taskID));
    auto task = co_await std::move(reading);
    if (!task) co_return;
    task->startDate = date;
    task->startDateIncludesTime = true;
    task->endDate = Platform::Calendar::current().dateByAdding(Platform::Calendar::Component::hour, 1, date);
    task->endDateIncludesTime = true;
    task->hadChanges = true;
    auto saving = store->updateTask(std::move(*task), now());
    co_await std::move(saving);
  } catch (const std::exception& error) {
    WarningHelper::showError(error, "Error updating task");
    logger.error("Error updating task: {}", Platform::priv(std::string(error.what())));
  }
}

// --- clearing ------------------------------------------------------------------------------------

void resetDragState() {
  // performDrop has to read the dragged ids and the direction before this runs, because afterwards
  // the list is empty and the direction is none.
  Platform::Shared(SharedKeys::draggedTasks).set({});
  Platform::Shared(SharedKeys::taskDropTarget).set(std::nullopt);
  Platform::Shared(SharedKeys::dragPosition).set(Point{});
  Platform::Shared(SharedKeys::initialDragPosition).set(Point{});
  Platform::Shared(SharedKeys::dragDirection).set(DragDirection::none);
}

// Goes further than resetDragState, which handleDrop uses alone for a drop without a usable target
// so that highlight, selected task and focus survive it.
void clearTaskSelection() {
  resetDragState();
  Platform::Shared(SharedKeys::highlightedTasks).set({});
  Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
  Platform::Shared(SharedKeys::focusedField).set(std::nullopt);
}

}  // namespace Vorna::TaskUtils
