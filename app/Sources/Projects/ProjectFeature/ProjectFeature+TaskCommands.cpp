/*
 * Turns the page's task actions into state changes made at once, followed by database work in
 * coroutines. reduceTaskCommand opens or closes the editor, moves the selection or gathers task
 * ids, then passes what is needed to a coroutine; those that touch the database look it up when
 * they run and catch std::exception themselves. The open editor lives in the page's state, but the
 * selected task is a shared key: a keyboard move writes only that key, and it takes a separate
 * SelectedTasksChanged to open the editor on the new task.
 */
#include <algorithm>
#include <map>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/TaskUtils/TaskDragDrop.hpp"
#include "app/Sources/Projects/ProjectFeature/ProjectFeature.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using F = ProjectFeature;
using Effect = F::Effect;
using State = F::State;
using Send = Platform::Send<F::Action>;
using ZelCore::TaskDo;

std::string errorText(const std::exception& error) { return error.what(); }

// Runs after the reducer has already opened the editor on its own copy of the task. A failed save
// is logged and shown as a warning, and the editor stays as it is.
Platform::Async<void> addTask(Send, TaskDo task, Platform::Logger logger) {
  try {
    const auto tasks = Platform::Dependency<DataManagerKey>{}().taskDB;
    // The ids are copied out before the call below moves the task. C++ leaves the order in which
    // arguments are evaluated open, so reading task.id beside std::move(task) could read a string
    // that was already emptied.
    const std::string id = task.id;
    const std::string projectID = task.projectID;
    const std::string sectionID = task.sectionID;
    auto adding = tasks->addTaskUndoable(id, std::move(task), projectID, sectionID, true);
    co_await std::move(adding);
  } catch (const std::exception& error) {
    logger.error("Error creating task: {}", Platform::priv(errorText(error)));
    WarningHelper::showError(error, "Error creating task");
  }
}

// Expects taskEditorState to be set already, because the page's editor handles actions only while
// it is open. The first send is awaited before the second, so the editor holds its task by the
// time the sheet is animated in.
Platform::Async<void> openEditor(Send send, std::string id, TaskDo task) {
  F::Action update = F::TaskEditorAction{TaskEditorFeature::UpdateEditor{std::move(id), std::move(task)}};
  auto updating = send(std::move(update));
  co_await std::move(updating);
  auto showing = send(F::UpdateTaskEditorVisibility{true}, F::sectionSpring);
  co_await std::move(showing);
}

// A task left with nothing in it is taken away again; any other stays.
Platform::Async<void> discardIfBlank(Send, std::string id, Platform::Logger logger) {
  try {
    const auto tasks = Platform::Dependency<DataManagerKey>{}().taskDB;
    auto deleting = tasks->permanentlyDeleteTask(id);
    co_await std::move(deleting);
  } catch (const std::exception& error) {
    logger.error("Error checking for task details for deletion: {}", Platform::priv(errorText(error)));
    WarningHelper::showError(error, "Error checking for task details for deletion");
  }
}

// Each task its own undo step "Delete Task"; the first failure ends the walk.
Platform::Async<void> deleteHighlighted(Send send, std::vector<std::string> ids, Platform::Logger logger) {
  try {
    const auto tasks = Platform::Dependency<DataManagerKey>{}().taskDB;
    // The ids are a by-value parameter and so live in the coroutine's frame, which keeps the
    // reference valid while a deletion is suspended.
    for (const auto& id : ids) {
      auto deleting = tasks->deleteTask(id);
      co_await std::move(deleting);
    }
  } catch (const std::exception& error) {
    logger.error("Error deleting tasks: {}", Platform::priv(errorText(error)));
    WarningHelper::showError(error, "Error deleting tasks");
    // Leaves before the reload, so UpdateProject is sent only when no deletion threw. An empty
    // list also gets that far: it deletes nothing and just reloads.
    co_return;
  }
  auto reloading = send(F::UpdateProject{}, F::projectSpring);
  co_await std::move(reloading);
}

// Deletes one task after another and stops at the first error, which goes to the log alone. Unlike
// deleteHighlighted it sends no action afterwards.
Platform::Async<void> deleteAll(Send, std::vector<std::string> ids, Platform::Logger logger) {
  try {
    const auto tasks = Platform::Dependency<DataManagerKey>{}().taskDB;
    for (const auto& id : ids) {
      auto deleting = tasks->deleteTask(id);
      co_await std::move(deleting);
    }
  } catch (const std::exception& error) {
    logger.error("Error deleting all tasks: {}", Platform::priv(errorText(error)));
  }
}

Platform::Async<void> reopen(Send, std::string id, Platform::Logger logger) {
  try {
    const auto tasks = Platform::Dependency<DataManagerKey>{}().taskDB;
    auto reopening = tasks->reopenTask(id);
    co_await std::move(reopening);
  } catch (const std::exception& error) {
    logger.error("Error trying to move task from completed back to project: {}", Platform::priv(errorText(error)));
    WarningHelper::showError(error, "Error trying to move task from completed back to project");
  }
}

// Moves the shared selection one step along orderedTaskIDs and stops at the ends instead of
// wrapping. A page with no tasks leaves the selection untouched.
void moveSelection(const State& state, bool forward) {
  const auto order = F::orderedTaskIDs(state);
  if (order.empty()) return;
  const auto selected = state.selectedTask.value();
  const auto at = selected ? std::find(order.begin(), order.end(), *selected) : order.end();
  std::string next;
  // Reached when nothing is selected or the selected task is not on this page: forward starts at
  // the first task, backward at the last.
  if (at == order.end()) {
    next = forward ? order.front() : order.back();
  } else {
    const auto i = static_cast<std::size_t>(at - order.begin());
    // With three tasks, forward from position 1 gives min(2, 2) = 2, and forward from 2 gives
    // min(3, 2) = 2, so the last task stays selected. Position 0 is tested before subtracting
    // because i is unsigned and 0 - 1 would wrap to a huge index.
    next = forward ? order[std::min(i + 1, order.size() - 1)] : order[i == 0 ? 0 : i - 1];
  }
  // Written even when it stays: the key's observers ask for nothing on an equal value.
  Platform::Shared(SharedKeys::selectedTask).set(next);
}

}  // namespace

// The page's id serves as both project and section id, which is how a task outside the page's own
// sections is filed. The id and the time are passed in, so the result depends on the arguments
// alone.
TaskDo ProjectFeature::blankTask(std::string id, const std::string& pageID, Platform::Date now) {
  TaskDo::Fields fields;
  fields.id = std::move(id);
  fields.projectID = pageID;
  fields.sectionID = pageID;
  fields.beforeDoneProjectID = pageID;
  fields.beforeDoneSectionID = pageID;
  fields.coins = 1;
  fields.priority = 1;
  fields.index = 0;
  fields.creationDate = now;
  fields.isRepeating = false;
  return TaskDo(std::move(fields));
}

// Filters by state.id, sorts by section and then by index within the section, and returns only the
// ids.
std::vector<std::string> ProjectFeature::orderedTaskIDs(const State& state) {
  const std::string& page = state.id;
  std::vector<ZelCore::ProjectSection> sections;
  for (const auto& section : state.allSections.value()) {
    if (section.projectID == page) sections.push_back(section);
  }
  // The sort is stable so that sections with equal indexes keep their order from allSections and
  // the walk does not change between calls.
  std::stable_sort(sections.begin(), sections.end(),
                   [](const ZelCore::ProjectSection& a, const ZelCore::ProjectSection& b) { return a.index < b.index; });
  // The page itself ranks 0 and its sections follow from 1. With sections S and T in that order
  // the map is page 0, S 1, T 2. A task whose section id is not in the map also ranks 0 and is
  // walked with the unsectioned ones.
  std::map<std::string, std::size_t> rank{{page, 0}};
  for (std::size_t k = 0; k < sections.size(); ++k) rank[sections[k].id] = k + 1;
  const auto rankOf = [&rank](const std::string& sectionID) {
    const auto found = rank.find(sectionID);
    return found == rank.end() ? std::size_t{0} : found->second;
  };
  std::vector<TaskDo> tasks;
  for (const auto& task : state.allTasks.value()) {
    if (task.projectID == page) tasks.push_back(task);
  }
  // Pairs compare by rank first and by index only on a tie: a task at (1, 9) comes before one at
  // (2, 0).
  std::stable_sort(tasks.begin(), tasks.end(), [&](const TaskDo& a, const TaskDo& b) {
    return std::pair(rankOf(a.sectionID), a.index) < std::pair(rankOf(b.sectionID), b.index);
  });
  std::vector<std::string> ids;
  ids.reserve(tasks.size());
  for (const auto& task : tasks) ids.push_back(task.id);
  return ids;
}

// Exact overloads win over the generic one at the end, which returns no effect for actions that
// are not task commands. An action type added without a handler therefore still compiles and does
// nothing here.
ProjectFeature::Effect ProjectFeature::reduceTaskCommand(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const AddButtonTapped&) -> Effect {
            const auto uuid = Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
            const auto moment = Platform::Dependency<Platform::DateKey>{}()();
            TaskDo task = blankTask(uuid, state.id, moment);
            // The editor gets its copy first, since the task is moved into the effect two lines
            // further down.
            state.taskEditorState.emplace(task);
            state.showTaskEditorSheet = true;
            return Effect::run(addTask, std::move(task), logger);
          },
          [&](const SelectNextTask&) -> Effect {
            moveSelection(state, true);
            return {};
          },
          [&](const SelectPreviousTask&) -> Effect {
            moveSelection(state, false);
            return {};
          },
          [&](const SelectedTasksChanged&) -> Effect {
            const auto selected = state.selectedTask.value();
            if (!selected) return {};
            const auto tasks = state.allTasks.value();
            const TaskDo* task = tasks.find(*selected);
            // The selected id may name a task that is no longer in allTasks; the editor state is
            // then left as it was.
            if (task == nullptr) return {};
            // Set before the effect starts, because openEditor's first action needs an open editor
            // to receive it.
            state.taskEditorState.emplace(*task);
            state.showTaskEditorSheet = true;
            return Effect::run(openEditor, *selected, *task);
          },
          [&](const UpdateTaskEditorVisibility& update) -> Effect {
            state.showTaskEditorSheet = update.visibility;
            return {};
          },
          [&](const FinishTaskEdit&) -> Effect {
            TaskUtils::clearTaskSelection();
            state.selectedSections.set({});
            state.draggedSections.set({});
            std::optional<std::string> edited;
            // The id has to be taken before the reset below destroys the editor state that holds
            // it. With no editor open there is no id, and the action ends without database work.
            if (state.taskEditorState) edited = state.taskEditorState->id;
            state.taskEditorState.reset();
            state.showProjectEditor = false;
            state.showTaskEditorSheet = false;
            state.showTagPicker = false;
            if (!edited) return {};
            return Effect::run(discardIfBlank, *edited, logger);
          },
          [&](const DeleteKeyPressed&) -> Effect {
            // While a text field has the focus, the delete key belongs to that field and must not
            // remove tasks.
            if (Platform::Shared(SharedKeys::focusedField).value()) return {};
            return Effect::run(deleteHighlighted, state.highlightedTasks.value(), logger);
          },
          [&](const DeleteAllTasksButtonTapped&) -> Effect {
            // Ids are collected for this page only, as allTasks is shared and also holds tasks of
            // other projects.
            std::vector<std::string> ids;
            for (const auto& task : state.allTasks.value()) {
              if (task.projectID == state.id) ids.push_back(task.id);
            }
            return Effect::run(deleteAll, std::move(ids), logger);
          },
          [&](const UndoCompleteTask& undo) -> Effect { return Effect::run(reopen, undo.taskID, logger); },
          [&](const ChangeUndoCompleteWarningVisibility& change) -> Effect {
            state.showUndoCompleteWarning = change.visibility;
            return {};
          },
          [](const auto&) -> Effect { return {}; },
      },
      action);
}

}  // namespace Vorna
