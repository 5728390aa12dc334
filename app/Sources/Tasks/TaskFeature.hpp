#pragma once

// The feature behind one task row: it completes and un-completes the row's task (through the
// process's delayed completions when the list asks for a delay), keeps the app-wide selection and
// highlight, and records the bookkeeping of a task drag in the shared drag keys. Each row on
// screen owns a store of its own; no parent sees its actions.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/DragDirection.hpp"
#include "app/Sources/Data/Models/Point.hpp"
#include "app/Sources/Data/Models/TaskDropTarget.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Feature/SharedValues.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct TaskFeature {
  struct State {
    // The row's task as the list has it, whether it stands in a Today list, and how long a
    // completion waits (none: stored at once).
    State(bool inToday, ZelCore::TaskDo rowTask, std::optional<Platform::Duration> delay = std::nullopt);

    ZelCore::TaskDo task;
    std::optional<Platform::Duration> completionDelay;
    // The tasks whose completion waits, whichever row started it.
    Platform::Shared<std::vector<std::string>> pendingCompletions;
    Platform::Shared<Point> dragPosition;
    Platform::Shared<DragDirection> dragDirection;
    Platform::Shared<std::vector<std::string>> draggedTasks;
    Platform::Shared<std::vector<std::string>> highlightedTasks;
    std::string id;
    Platform::Shared<Point> initialDragPosition;
    bool isTaskInToday = false;
    Platform::Shared<std::optional<std::string>> selectedTask;
    Platform::Shared<std::optional<TaskDropTarget>> taskDropTarget;

    // The row's task waits out its delay before it is stored as done.
    bool hasPendingCompletion() const;
    // What the check box shows: done, or ticked and waiting.
    bool showsDone() const { return task.done || hasPendingCompletion(); }

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, task, completionDelay, pendingCompletions, dragPosition, dragDirection, draggedTasks,
                 highlightedTasks, id, initialDragPosition, isTaskInToday, selectedTask, taskDropTarget)
  };

  struct DoneButtonTapped {
    std::string projectID;
  };
  struct DropEntered {
    Point position;
  };
  struct OnDrag {
    Point position;
  };
  struct TaskDragChanged {
    Point location;
  };
  struct TaskHighlighted {
    bool clearSelection = false;
  };
  struct TaskSelected {
    std::string id;
  };
  struct TaskTapped {
    bool clearSelection = true;
  };
  using CommitPendingCompletion = Platform::Tag<"commitPendingCompletion">;
  using FinishTaskDrag = Platform::Tag<"finishTaskDrag">;
  using FinishTaskEdit = Platform::Tag<"finishTaskEdit">;

  using Action = std::variant<Platform::BindingAction<State>, DoneButtonTapped, DropEntered, OnDrag, TaskDragChanged,
                              TaskHighlighted, TaskSelected, TaskTapped, CommitPendingCompletion, FinishTaskDrag,
                              FinishTaskEdit>;
  using Effect = Platform::Effect<Action>;
  using Binding = Platform::BindingAction<State>;

  // A move of the pointer over a row by more than this many points sets the drag direction.
  static constexpr double directionThreshold = 5.0;

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
