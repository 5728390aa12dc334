/*
 * Handles the page's actions by visiting them with ProjectReduce, which changes the state directly
 * or starts a coroutine for database work. Loading goes in a circle: OnAppear sends UpdateProject,
 * which fetches the project, and the result returns as UpdateProjectValue, since coroutines have
 * no access to the state and can only send actions or write shared keys. Section states are a
 * derived list that changes only when UpdateSections rebuilds it. Actions without a handler of
 * their own pass on to reduceTaskCommand.
 */
#include "app/Sources/Projects/ProjectFeature/ProjectFeature.hpp"

#include <algorithm>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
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
using ZelCore::Project;

// Goes through the dependency instead of the system clock, so the time can be replaced from
// outside.
Platform::Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

// Every awaited call is made into a named local first: g++ 12 mishandles temporaries inside a
// co_await expression.
Platform::Async<void> refresh(Send send, std::string id, Platform::Logger logger) {
  // Declared outside the try block so that the send below stays out of it: only a failed fetch is
  // reported as an update error.
  std::optional<Project> project;
  try {
    const DataManager data = Platform::Dependency<DataManagerKey>{}();
    auto fetching = data.projectDB->fetchProject(id);
    project = co_await std::move(fetching);
  } catch (const Platform::CancellationError&) {
    // This handler has to stand before the one for std::exception, which could otherwise catch the
    // cancellation and show a warning for a load that was merely replaced.
    throw;  // a newer load took over: nothing to report
  } catch (const std::exception& error) {
    logger.error("Error updating project: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, "Error updating project");
    co_return;
  }
  // No project under this id is not treated as an error; the page keeps the project value it has.
  if (!project) co_return;
  F::Action update = F::UpdateProjectValue{std::move(*project)};
  auto sending = send(std::move(update), F::projectSpring);
  co_await std::move(sending);
}

// The project is requested before the sections because sectionStatesOf reads state.project.id. For
// a built-in list the reducer sets that project during the first send. The screen is tracked last,
// after both sends have finished.
Platform::Async<void> appear(Send send) {
  auto reloading = send(F::UpdateProject{});
  co_await std::move(reloading);
  auto rebuilding = send(F::UpdateSections{}, F::sectionSpring);
  co_await std::move(rebuilding);
  Platform::Dependency<AppTrackerKey>{}()->trackScreen(AppTracker::View::project);
}

// Only the field the edit changed is written, with the edit's moment, so a slower earlier save
// never puts older text back and a change made on another device to the other field stays.
Platform::Async<void> saveProject(Send, std::string id, ProjectChange change, Platform::Date moment,
                                  Platform::Logger logger) {
  try {
    const DataManager data = Platform::Dependency<DataManagerKey>{}();
    auto saving = data.projectDB->modifyProject(id, std::move(change), moment);
    co_await std::move(saving);
  } catch (const std::exception& error) {
    logger.error("Error updating project: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, "Error updating project");
  }
}

// The new section becomes the whole selection, replacing any earlier one. When createSection
// returns nothing, the selection stays as it was.
Platform::Async<void> addSection(Send, std::string id, Platform::Logger logger) {
  try {
    const DataManager data = Platform::Dependency<DataManagerKey>{}();
    auto creating = data.sectionDB->createSection(id);
    const auto section = co_await std::move(creating);
    if (section) Platform::Shared(SharedKeys::selectedSections).set({section->id});
  } catch (const std::exception& error) {
    logger.error("Error adding section: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, "Error adding section");
  }
}

// Lives for one reduce call and holds references, so nothing that outlasts the call may keep it.
// The coroutines take ids, changes and the logger by value for that reason.
struct ProjectReduce {
  const F& feature;
  State& state;
  const F::Action& action;

  Effect operator()(const F::OnAppear&) const { return Effect::run(appear); }
  Effect operator()(const F::UpdateProject&) const {
    // A built-in list is made on the spot and returns before the cancellable effect, so this
    // branch neither starts a load nor cancels one.
    if (ProjectDatabase::isBaseProjectID(state.id)) {
      state.project = Project::makeBaseProject(state.id);
      return {};
    }
    // The shared cancel id lets a new reload end the one still running, so a slow older fetch
    // cannot overwrite a newer result.
    return Effect::run(refresh, state.id, feature.logger).cancellable(F::CancelID::reload, true);
  }
  Effect operator()(const F::UpdateProjectValue& update) const {
    state.project = update.project;
    return {};
  }
  Effect operator()(const F::UpdateSections&) const {
    // Replaces the entire array, so each section's state starts afresh from its stored section.
    state.sectionStates = F::sectionStatesOf(state);
    return {};
  }
  Effect operator()(const F::Binding& binding) const {
    // The text is read from the state and not from the action, which relies on the binding having
    // been written before this handler runs. A title edit fills change.title and leaves
    // change.notes unset, which tells saveProject's call which field to store.
    ProjectChange change;
    if (binding.is<&State::project, &Project::title>()) {
      change.title = state.project.title;
    } else if (binding.is<&State::project, &Project::notes>()) {
      change.notes = state.project.notes;
    } else {
      return {};  // nothing stored changed
    }
    // The moment is taken here, when the edit is handled, and not when the save runs. An edit made
    // at second 1 whose save starts at second 3 still carries second 1.
    return Effect::run(saveProject, state.id, std::move(change), now(), feature.logger);
  }
  Effect operator()(const F::EditButtonTapped&) const {
    state.showProjectEditorSheet = true;
    return {};
  }
  Effect operator()(const F::IconButtonTapped&) const {
    // A toggle, so a second tap closes it again; FinishTaskEdit and some of the task editor's
    // actions also close it.
    state.showProjectEditor = !state.showProjectEditor;
    return {};
  }
  Effect operator()(const F::AddSectionButtonTapped&) const { return Effect::run(addSection, state.id, feature.logger); }
  Effect operator()(const F::UpdateFilterTags& update) const {
    state.filterTags = update.newTags;
    return {};
  }
  Effect operator()(const F::ClearTagsButtonTapped&) const {
    state.filterTags.clear();
    return {};
  }
  Effect operator()(const F::FilterButtonTapped&) const {
    state.showTagPicker = !state.showTagPicker;
    return {};
  }
  Effect operator()(const F::HoveredNewSectionButton& hover) const {
    state.isHoveringNewSectionButton = hover.isHovering;
    return {};
  }
  Effect operator()(const F::HoveredNewTaskButton& hover) const {
    state.isHoveringNewTaskButton = hover.isHovering;
    return {};
  }
  Effect operator()(const F::UpdateIsHoveringPet& hover) const {
    state.isHoveringPet = hover.hover;
    return {};
  }
  Effect operator()(const F::DeleteAllSelectedTasks&) const { return {}; }
  Effect operator()(const F::TaskEditorAction& editor) const { return F::taskEditorReducer(state, editor.action); }
  // The task commands.
  template <class Other>
  Effect operator()(const Other&) const {
    // Overload resolution prefers the exact handlers above, so only the remaining types arrive
    // here. The whole variant is passed on because reduceTaskCommand does its own visit.
    return feature.reduceTaskCommand(state, action);
  }
};

}  // namespace

// The page id and the project are taken separately and not compared. They must name the same page:
// the task commands filter by id, while sectionStatesOf filters by project.id.
ProjectFeature::State::State(std::string pageID, Project pageProject, bool showEditorSheet,
                             std::optional<TaskEditorFeature::State> editor)
    : allProjects(SharedKeys::allProjects),
      allSections(SharedKeys::allSections),
      allTags(SharedKeys::allTags),
      allTasks(SharedKeys::allTasks),
      selectedProject(SharedKeys::selectedProject),
      draggedSections(SharedKeys::draggedSections),
      draggedTasks(SharedKeys::draggedTasks),
      dragPosition(SharedKeys::dragPosition),
      selectedSections(SharedKeys::selectedSections),
      selectedTask(SharedKeys::selectedTask),
      highlightedTasks(SharedKeys::highlightedTasks),
      id(std::move(pageID)),
      project(std::move(pageProject)),
      showProjectEditorSheet(showEditorSheet),
      taskEditorState(std::move(editor)) {}

Platform::IdentifiedArray<ProjectSectionFeature::State> ProjectFeature::sectionStatesOf(const State& state) {
  const std::string& projectID = state.project.id;
  std::vector<ZelCore::ProjectSection> sections;
  for (const auto& section : state.allSections.value()) {
    if (section.projectID == projectID) sections.push_back(section);
  }
  // Stored sections B (index 2), A (index 1) and C (index 2) become A, B, C: the stable sort keeps
  // B before C on the tie.
  std::stable_sort(sections.begin(), sections.end(),
                   [](const ZelCore::ProjectSection& a, const ZelCore::ProjectSection& b) { return a.index < b.index; });
  Platform::IdentifiedArray<ProjectSectionFeature::State> states;
  const auto add = [&states](const ZelCore::ProjectSection& section) {
    // Checked before appending so that one id never gets two states. As "No Section" goes in
    // first, a stored section with the same id would be skipped.
    if (states.find(section.id) == nullptr) states.append(ProjectSectionFeature::State(section));
  };
  add(SectionDatabase::noSection(projectID));
  for (const auto& section : sections) add(section);
  return states;
}

ProjectFeature::Effect ProjectFeature::reduce(State& state, const Action& action) const {
  // The action is passed twice: the visit picks the handler by type, and the stored reference
  // keeps the complete variant for handing on.
  return std::visit(ProjectReduce{*this, state, action}, action);
}

}  // namespace Vorna
