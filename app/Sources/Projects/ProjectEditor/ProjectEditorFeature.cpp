/*
 * Turns the project editor's actions into state changes and into effects that write to the project
 * store. Edits of title, notes, colour and icon update the state and save just the changed field.
 * Completing and reactivating share one effect, which writes first, then moves the shared page and
 * project selection, and finally sends an action that updates the editor and asks it to dismiss.
 * Failures are logged and shown as a warning. Effects work on copied ids and values, because they
 * run after the reducer has returned.
 */
#include "app/Sources/Projects/ProjectEditor/ProjectEditorFeature.hpp"

#include <algorithm>

#include "app/Sources/Data/Models/Panel.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "core/Sources/DesignSystem/IconManager.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using Editor = ProjectEditorFeature;
using EditorEffect = Editor::Effect;
using EditorState = Editor::State;
using EditorSend = Platform::Send<Editor::Action>;

Platform::Date currentDate() { return Platform::Dependency<Platform::DateKey>{}()(); }
std::string message(const std::exception& error) { return error.what(); }

// How a failed save is reported: its log line (the error's text appended when it ends in ": ")
// and the warning shown.
struct SaveFailure {
  std::string log;
  std::string warning;
};

// Every awaited call is made into a named local first: g++ 12 mishandles temporaries inside a
// co_await expression.
Platform::Async<void> save(EditorSend, std::string id, ProjectChange change, Platform::Date moment, SaveFailure failure,
                           Platform::Logger logger) {
  try {
    const auto projects = Platform::Dependency<DataManagerKey>{}().projectDB;
    auto saving = projects->modifyProject(id, std::move(change), moment);
    co_await std::move(saving);
  } catch (const std::exception& error) {
    // The fixed text is logged as public and the error's own text as private, since it may carry
    // the user's data.
    logger.error("{}: {}", Platform::pub(failure.log), Platform::priv(message(error)));
    WarningHelper::showError(error, failure.warning);
  }
}

// Serves both directions: completing picks the store call, the log text, the page shown afterwards
// and the action sent back.
Platform::Async<void> complete(EditorSend send, std::string id, bool completing, Platform::Logger logger) {
  try {
    const auto projects = Platform::Dependency<DataManagerKey>{}().projectDB;
    auto storing = completing ? projects->completeProject(id) : projects->uncompleteProject(id);
    co_await std::move(storing);
  } catch (const std::exception& error) {
    if (completing) {
      logger.error("Error completing project: {}", Platform::priv(message(error)));
    } else {
      logger.error("Error marking project as active: {}", Platform::priv(message(error)));
    }
    WarningHelper::showError(error, "Error updating project");
    // Stops before any navigation or finishing action, so after a failed write the editor stays
    // open with its completion state unchanged.
    co_return;
  }
  // The completed list, or the project's own page, then the editor closes.
  Platform::Shared(SharedKeys::selectedPage).set(Panel::project(completing ? std::string("completed") : id));
  // Runs only once the store has accepted the change. Clearing the selection comes after the page
  // is set and before the finishing action is sent.
  Platform::Shared(SharedKeys::selectedProject).set(std::nullopt);
  Editor::Action finished = completing ? Editor::Action(Editor::CompleteProjectFinished{}) : Editor::Action(Editor::UncompleteProjectFinished{});
  auto sending = send(std::move(finished));
  co_await std::move(sending);
}

Platform::Async<void> deleteProject(EditorSend, std::string id, Platform::Logger logger) {
  try {
    const auto projects = Platform::Dependency<DataManagerKey>{}().projectDB;
    auto deleting = projects->deleteProject(id);
    co_await std::move(deleting);
  } catch (const std::exception& error) {
    logger.error("Error deleting project: {}", Platform::priv(message(error)));
    WarningHelper::showError(error, "Error deleting project");
  }
}

// The visitor for one action, built anew for each reduce() call. std::visit needs an overload for
// every alternative of Action, so adding an action without one here doesn't compile. The state
// reference is good only during that call and must not be passed into an effect.
struct Reduce {
  const Editor& feature;
  EditorState& state;

  // The time is read here, while the action is being reduced, so the change carries the moment of
  // the edit and not the moment the store gets to it.
  EditorEffect saveChange(ProjectChange change, SaveFailure failure) const {
    return EditorEffect::run(save, state.id, std::move(change), currentDate(), std::move(failure), feature.logger);
  }

  EditorEffect operator()(const Editor::Binding& binding) const {
    // The binding has already written the new value, so it is read from the state. Only the edited
    // field is set in the change: typing in the notes leaves change.title unset.
    ProjectChange change;
    if (binding.is<&EditorState::title>()) {
      change.title = state.title;
    } else if (binding.is<&EditorState::notes>()) {
      change.notes = state.notes;
    } else {
      return {};  // a dialog's flag: nothing stored changed
    }
    return saveChange(std::move(change), {"Error updating project", "Error updating project"});
  }
  EditorEffect operator()(const Editor::ColorTapped& tap) const {
    state.selectedColor = tap.color;
    ProjectChange change;
    change.color = tap.color;
    return saveChange(std::move(change), {"Error updating project color", "Error updating project"});
  }
  EditorEffect operator()(const Editor::IconTapped& tap) const {
    state.selectedIcon = tap.icon;
    // Picking an icon also gives up the field focus, which picking a colour leaves alone.
    state.focusedField.reset();
    ProjectChange change;
    change.icon = tap.icon;
    return saveChange(std::move(change), {"Error updating project icon", "Error updating project"});
  }
  EditorEffect operator()(const Editor::SetFocusedField& focus) const {
    state.focusedField = focus.field;
    return {};
  }
  EditorEffect operator()(const Editor::TitleDoneButtonTapped& done) const {
    // The finished title comes with the action and not through a binding, so the state has to be
    // set here as well as the stored project.
    state.title = done.newTitle;
    ProjectChange change;
    change.title = done.newTitle;
    return saveChange(std::move(change), {"Error updating project title", "Error updating project title"});
  }
  EditorEffect operator()(const Editor::ColorButtonTapped&) const {
    state.showColorPicker = true;
    state.focusedField = FieldType::color;
    return {};
  }
  EditorEffect operator()(const Editor::CompleteButtonTapped&) const {
    // Counts this project's open tasks among all tasks. With three tasks of which one is done the
    // count is 2 and the confirmation is shown; with none open the project is completed straight
    // away. The count is refreshed before the early return, so it is current even for a project
    // that is already completed.
    const auto tasks = state.allTasks.value();
    state.incompleteTaskCount = static_cast<int>(std::count_if(tasks.begin(), tasks.end(), [&](const ZelCore::TaskDo& t) {
      return t.projectID == state.id && !t.done;
    }));
    if (state.isCompleted) return {};
    if (state.incompleteTaskCount < 1) return EditorEffect::run(complete, state.id, true, feature.logger);
    state.showCompleteConfirmation = true;
    return {};
  }
  EditorEffect operator()(const Editor::CompleteConfirmationButtonTapped&) const {
    // The dialog is lowered before the write starts, so it doesn't wait for the store or come back
    // if the write fails.
    state.showCompleteConfirmation = false;
    return EditorEffect::run(complete, state.id, true, feature.logger);
  }
  EditorEffect operator()(const Editor::CompleteProjectFinished&) const {
    // Reached through the action complete() sends after a successful write, so isCompleted is not
    // set ahead of the store.
    state.incompleteTaskCount = 0;
    state.isCompleted = true;
    state.shouldDismissEditor = true;
    return {};
  }
  EditorEffect operator()(const Editor::DeleteButtonTapped&) const {
    state.showDeleteConfirmation = true;
    return {};
  }
  EditorEffect operator()(const Editor::DeleteConfirmationButtonTapped&) const {
    return EditorEffect::run(deleteProject, state.id, feature.logger);
  }
  EditorEffect operator()(const Editor::IconButtonTapped&) const {
    state.showIconPicker = true;
    state.focusedField = FieldType::icon;
    return {};
  }
  EditorEffect operator()(const Editor::UncompleteButtonTapped&) const {
    state.showUncompleteConfirmation = true;
    return {};
  }
  EditorEffect operator()(const Editor::UncompleteConfirmationButtonTapped&) const {
    state.showUncompleteConfirmation = false;
    // The same effect as completing, with false: it reactivates the project and then opens the
    // project's own page instead of the completed list.
    return EditorEffect::run(complete, state.id, false, feature.logger);
  }
  EditorEffect operator()(const Editor::UncompleteProjectFinished&) const {
    state.incompleteTaskCount = 0;
    state.isCompleted = false;
    state.shouldDismissEditor = true;
    return {};
  }
};

std::vector<std::string> projectIcons() {
  const auto& icons = ZelCore::IconManager::projectIcons();
  return {icons.begin(), icons.end()};
}

}  // namespace

// Tasks are read through the shared key, so the count made on completion sees the current list.
// The other fields are copies taken from the project now, and later edits to that project object
// don't reach them.
ProjectEditorFeature::State::State(const ZelCore::Project& project)
    : allTasks(SharedKeys::allTasks),
      availableIcons(projectIcons()),
      id(project.id),
      isCompleted(project.isCompleted),
      notes(project.notes),
      selectedColor(project.color),
      selectedIcon(project.icon),
      title(project.title) {}

ProjectEditorFeature::Effect ProjectEditorFeature::reduce(EditorState& state, const Action& action) const {
  return std::visit(Reduce{*this, state}, action);
}

}  // namespace Vorna
