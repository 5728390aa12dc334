/*
 * Turns the actions of one task row into state changes and, when a completion is to be stored, an
 * effect. The task and its id belong to the row, while selection, highlight and drag values are
 * shared by key, so a change made here reaches other holders of the same key. During a drag,
 * OnDrag on the dragged row records the start, and DropEntered on the rows passed over compares
 * the pointer with that shared position and names the target.
 */
#include "app/Sources/Tasks/TaskFeature.hpp"

#include <algorithm>
#include <utility>

#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabaseClient.hpp"
#include "app/Sources/Data/TaskUtils/DelayedCompletions.hpp"
#include "app/Sources/Data/TaskUtils/TaskDragDrop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/EffectRun.hpp"

namespace Vorna {

// Named, not anonymous: the batched build compiles this file beside the task editor's, whose
// file-local names (F, Effect, Reduce) are the same.
namespace TaskFeatureSteps {
using F = TaskFeature;
using Effect = F::Effect;

bool isBuiltInDoneList(const std::string& projectID) { return projectID == "completed" || projectID == "deleted"; }

bool containsID(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The client and the id are passed as by-value parameters rather than captured. A coroutine copies
// its parameters into its own frame, so they stay alive across the suspension.
Effect completeTaskEffect(const std::string& id) {
  return Effect::run(
      [](Platform::Send<F::Action>, TaskDatabaseClient client, std::string taskID) -> Platform::Async<void> {
        co_await DelayedCompletions::complete(std::move(client), std::move(taskID));
      },
      Platform::Dependency<TaskDatabaseKey>{}(), id);
}

// Holds the state by reference, which lets const call operators change it. Every alternative of
// Action needs an overload, or the visit in reduce does not compile.
struct Reduce {
  F::State& state;

  Effect operator()(const F::Binding&) const { return {}; }

  Effect operator()(const F::DoneButtonTapped&) const {
    auto completions = Platform::Dependency<DelayedCompletionsKey>{}();
    state.selectedTask.set(std::nullopt);
    // A waiting completion is taken back, whichever row started it: the store was never asked.
    if (state.hasPendingCompletion()) {
      completions->cancel(state.id);
      // The tap that began the wait had already set done on its row, so it is put back here.
      state.task.done = false;
      return {};
    }
    state.task.done = !state.task.done;
    // Only ticking can wait. With a delay set, a first tap on an open task in an ordinary list
    // marks it done and schedules it. Un-ticking, a missing delay or a task in one of the two done
    // lists goes straight to the effect.
    if (state.task.done && !isBuiltInDoneList(state.task.projectID) && state.completionDelay) {
      completions->schedule(state.id, *state.completionDelay);
      return {};
    }
    return completeTaskEffect(state.id);
  }

  Effect operator()(const F::DropEntered& action) const {
    // A row that is itself being dragged is no target for its own drop.
    if (containsID(state.draggedTasks.value(), state.id)) return {};
    // Y grows downwards, so a negative value means the pointer went down. From a start of 100, a
    // pointer at 106 gives -6: the direction becomes down and 106 the new start. Then 103 gives 3
    // and changes nothing, while 100 gives 6 and turns the direction to top.
    const double moved = state.initialDragPosition.value().y - action.position.y;
    if (moved < -F::directionThreshold) {
      state.dragDirection.set(DragDirection::down);
      state.initialDragPosition.set(action.position);
    } else if (moved > F::directionThreshold) {
      state.dragDirection.set(DragDirection::top);
      state.initialDragPosition.set(action.position);
    }
    state.taskDropTarget.set(TaskDropTarget{TaskDropTarget::Task{state.id}});
    return {};
  }

  Effect operator()(const F::OnDrag& action) const {
    // A zero point stands for no recorded start; a start that is already there is kept.
    if (state.initialDragPosition.value() == Point{}) state.initialDragPosition.set(action.position);
    state.draggedTasks.set({state.id});
    if (!state.taskDropTarget.value()) state.taskDropTarget.set(TaskDropTarget{TaskDropTarget::Unknown{}});
    state.dragPosition.set(action.position);
    return {};
  }

  Effect operator()(const F::TaskDragChanged& action) const {
    state.dragPosition.set(action.location);
    return {};
  }

  Effect operator()(const F::TaskHighlighted& action) const {
    if (action.clearSelection) {
      state.highlightedTasks.set({state.id});
      return {};
    }
    // The check and the append share one lock, so no other holder of the key can add the same id
    // between them.
    state.highlightedTasks.withLock([&](std::vector<std::string>& ids) {
      if (!containsID(ids, state.id)) ids.push_back(state.id);
    });
    return {};
  }

  Effect operator()(const F::TaskSelected&) const { return {}; }

  Effect operator()(const F::TaskTapped&) const {
    state.highlightedTasks.set({});
    state.selectedTask.set(state.id);
    state.draggedTasks.set({});
    Platform::Shared(SharedKeys::selectedEvents).set({});
    return {};
  }

  Effect operator()(const F::CommitPendingCompletion&) const {
    Platform::Dependency<DelayedCompletionsKey>{}()->commitNow(state.id);
    return {};
  }

  Effect operator()(const F::FinishTaskDrag&) const {
    // The ids are copied out before the drag state is reset. The first of them becomes the
    // selection, and an empty list clears it.
    const auto dragged = state.draggedTasks.value();
    state.selectedTask.set(dragged.empty() ? std::nullopt : std::optional(dragged.front()));
    TaskUtils::resetDragState();
    return {};
  }

  Effect operator()(const F::FinishTaskEdit&) const {
    TaskUtils::clearTaskSelection();
    return {};
  }
};
}  // namespace TaskFeatureSteps

// Members are initialised in the order they are declared, and `task` comes before `id`. The id is
// read from the member because the parameter has been moved from by then.
TaskFeature::State::State(bool inToday, ZelCore::TaskDo rowTask, std::optional<Platform::Duration> delay)
    : task(std::move(rowTask)),
      completionDelay(delay),
      pendingCompletions(SharedKeys::pendingCompletions),
      dragPosition(SharedKeys::dragPosition),
      dragDirection(SharedKeys::dragDirection),
      draggedTasks(SharedKeys::draggedTasks),
      highlightedTasks(SharedKeys::highlightedTasks),
      id(this->task.id),
      initialDragPosition(SharedKeys::initialDragPosition),
      isTaskInToday(inToday),
      selectedTask(SharedKeys::selectedTask),
      taskDropTarget(SharedKeys::taskDropTarget) {}

bool TaskFeature::State::hasPendingCompletion() const { return TaskFeatureSteps::containsID(pendingCompletions.value(), id); }

TaskFeature::Effect TaskFeature::reduce(State& state, const Action& action) const {
  return std::visit(TaskFeatureSteps::Reduce{state}, action);
}

}  // namespace Vorna
