#pragma once

// The project page: one project (or one of the built-in lists "inbox", "completed", "deleted")
// with its sections and tasks, drawn by the project's task board. The page reloads its project
// (built-in lists are made in place, a newer reload cancels an older one), rebuilds one section
// state per section ("No Section" first), stores the title and notes edited through its bindings,
// adds sections, and runs the page's task commands (ProjectFeature+TaskCommands.cpp) and its own
// task editor (ProjectFeature+TaskEditorAction.cpp), which no view presents.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/Point.hpp"
#include "app/Sources/Projects/ProjectSection/ProjectSectionFeature.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "core/Sources/Models/UserTag.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Composition.hpp"
#include "platform/Feature/Describe.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Feature/SharedValues.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct ProjectFeature {
  // The springs the page's actions are sent with: a tap on the page, a reload of the project, and
  // every section, selection and drop change.
  static constexpr auto tapSpring = Platform::Animation::spring(0.3, 0.85, 0.25);
  static constexpr auto projectSpring = Platform::Animation::spring(0.5, 1.0, 0);
  static constexpr auto sectionSpring = Platform::Animation::spring(0.15, 0.85, 0.25);

  struct State {
    // Attaches the shared fields; reads no store. The section states stay empty until
    // updateSections.
    State(std::string pageID, ZelCore::Project pageProject, bool showEditorSheet = false,
          std::optional<TaskEditorFeature::State> editor = std::nullopt);

    Platform::Shared<Platform::IdentifiedArray<ZelCore::Project>> allProjects;
    Platform::Shared<Platform::IdentifiedArray<ZelCore::ProjectSection>> allSections;
    Platform::Shared<Platform::IdentifiedArray<ZelCore::UserTag>> allTags;
    Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks;
    Platform::Shared<std::optional<std::string>> selectedProject;
    Platform::Shared<std::vector<std::string>> draggedSections;
    Platform::Shared<std::vector<std::string>> draggedTasks;
    Platform::Shared<Point> dragPosition;
    Platform::Shared<std::vector<std::string>> selectedSections;
    Platform::Shared<std::optional<std::string>> selectedTask;
    Platform::Shared<std::vector<std::string>> highlightedTasks;
    std::vector<std::string> filterTags;
    std::string id;
    bool isHoveringNewSectionButton = false;
    bool isHoveringNewTaskButton = false;
    bool isHoveringPet = false;
    bool isHoveringIcon = false;
    ZelCore::Project project;
    Platform::IdentifiedArray<ProjectSectionFeature::State> sectionStates;
    bool showProjectEditor = false;
    bool showProjectEditorSheet = false;
    bool showTagPicker = false;
    bool showUndoCompleteWarning = false;
    bool showTaskEditorSheet = false;
    std::optional<TaskEditorFeature::State> taskEditorState;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allProjects, allSections, allTags, allTasks, selectedProject, draggedSections, draggedTasks,
                 dragPosition, selectedSections, selectedTask, highlightedTasks, filterTags, id,
                 isHoveringNewSectionButton, isHoveringNewTaskButton, isHoveringPet, isHoveringIcon, project,
                 sectionStates, showProjectEditor, showProjectEditorSheet, showTagPicker, showUndoCompleteWarning,
                 showTaskEditorSheet, taskEditorState)
  };

  // --- actions, in their fixed order ------------------------------------------------------------
  struct AddButtonTapped {
    std::string projectID;
    std::string taskID;
    bool operator==(const AddButtonTapped&) const = default;
  };
  using Binding = Platform::BindingAction<State>;
  struct ChangeUndoCompleteWarningVisibility {
    bool visibility = false;
    bool operator==(const ChangeUndoCompleteWarningVisibility&) const = default;
  };
  struct DeleteAllSelectedTasks {
    std::string projectID;
    bool operator==(const DeleteAllSelectedTasks&) const = default;
  };
  struct HoveredNewSectionButton {
    bool isHovering = false;
    bool operator==(const HoveredNewSectionButton&) const = default;
  };
  struct HoveredNewTaskButton {
    bool isHovering = false;
    bool operator==(const HoveredNewTaskButton&) const = default;
  };
  struct TaskEditorAction {
    // The editor's first case takes a value; this one only stands in until the real action is set.
    TaskEditorFeature::Action action{TaskEditorFeature::OnAppear{}};
    // The editor's cases compare field by field; not all of them declare ==.
    bool operator==(const TaskEditorAction& other) const { return Platform::equal(action, other.action); }
  };
  struct UndoCompleteTask {
    std::string taskID;
    std::string projectID;
    bool operator==(const UndoCompleteTask&) const = default;
  };
  struct UpdateFilterTags {
    std::vector<std::string> newTags;
    bool operator==(const UpdateFilterTags&) const = default;
  };
  struct UpdateIsHoveringPet {
    bool hover = false;
    bool operator==(const UpdateIsHoveringPet&) const = default;
  };
  struct UpdateProjectValue {
    ZelCore::Project project;
    bool operator==(const UpdateProjectValue&) const = default;
  };
  struct UpdateTaskEditorVisibility {
    bool visibility = false;
    bool operator==(const UpdateTaskEditorVisibility&) const = default;
  };
  using AddSectionButtonTapped = Platform::Tag<"addSectionButtonTapped">;
  using ClearTagsButtonTapped = Platform::Tag<"clearTagsButtonTapped">;
  using DeleteAllTasksButtonTapped = Platform::Tag<"deleteAllTasksButtonTapped">;
  using DeleteKeyPressed = Platform::Tag<"deleteKeyPressed">;
  using EditButtonTapped = Platform::Tag<"editButtonTapped">;
  using FilterButtonTapped = Platform::Tag<"filterButtonTapped">;
  using FinishTaskEdit = Platform::Tag<"finishTaskEdit">;
  using IconButtonTapped = Platform::Tag<"iconButtonTapped">;
  using SelectNextTask = Platform::Tag<"selectNextTask">;
  using SelectPreviousTask = Platform::Tag<"selectPreviousTask">;
  using SelectedTasksChanged = Platform::Tag<"selectedTasksChanged">;
  using OnAppear = Platform::Tag<"onAppear">;
  using UpdateProject = Platform::Tag<"updateProject">;
  using UpdateSections = Platform::Tag<"updateSections">;
  using Action =
      std::variant<AddButtonTapped, Binding, ChangeUndoCompleteWarningVisibility, DeleteAllSelectedTasks,
                   HoveredNewSectionButton, HoveredNewTaskButton, TaskEditorAction, UndoCompleteTask, UpdateFilterTags,
                   UpdateIsHoveringPet, UpdateProjectValue, UpdateTaskEditorVisibility, AddSectionButtonTapped,
                   ClearTagsButtonTapped, DeleteAllTasksButtonTapped, DeleteKeyPressed, EditButtonTapped,
                   FilterButtonTapped, FinishTaskEdit, IconButtonTapped, SelectNextTask, SelectPreviousTask,
                   SelectedTasksChanged, OnAppear, UpdateProject, UpdateSections>;
  using Effect = Platform::Effect<Action>;
  enum class CancelID { reload };

  // The page's own task editor runs first, while it is open.
  static auto children() {
    return Platform::steps(
        Platform::ifLet<&State::taskEditorState, &TaskEditorAction::action>(TaskEditorFeature{}));
  }

  Platform::Logger logger{"ProjectFeature"};

  Effect reduce(State& state, const Action& action) const;

  // The section states of the page: "No Section" (the project itself) first, then the project's
  // sections by index (equal indexes in their order in "allSections"); the first of one id wins.
  static Platform::IdentifiedArray<ProjectSectionFeature::State> sectionStatesOf(const State& state);
  // The page's tasks in the order the keyboard walks them (ProjectFeature+TaskCommands.cpp).
  static std::vector<std::string> orderedTaskIDs(const State& state);
  // The untitled task a new-task tap files under the page's "No Section".
  static ZelCore::TaskDo blankTask(std::string id, const std::string& pageID, Platform::Date now);

  // The task commands (ProjectFeature+TaskCommands.cpp).
  Effect reduceTaskCommand(State& state, const Action& action) const;
  // What the page does with its editor's actions, after the editor itself
  // (ProjectFeature+TaskEditorAction.cpp).
  static Effect taskEditorReducer(State& state, const TaskEditorFeature::Action& action);
};

}  // namespace Vorna
