/*
 * Turns the actions of one project section into state changes, shared-key writes and effects. The
 * reducer changes the state and the shared keys at once, and returns an effect for whatever has to
 * wait: a database write, a drop, or a follow-up action that comes back through the same reducer.
 * The drag, focus and selection keys are shared, so a write made here is seen by the other
 * sections, while title, isEditing, showDeleteAlert and lastDragTime belong to this one state. A
 * failed title save or section deletion ends inside its effect: it is logged and shown as a
 * warning, and the state is not rolled back.
 */
#include "app/Sources/Projects/ProjectSection/ProjectSectionFeature.hpp"

#include <algorithm>

#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using Section = ProjectSectionFeature;
using SectionEffect = Section::Effect;
using SectionState = Section::State;
using SectionSend = Platform::Send<Section::Action>;

Platform::Date sectionCurrentDate() { return Platform::Dependency<Platform::DateKey>{}()(); }

// Every awaited call is made into a named local first: g++ 12 mishandles temporaries inside a
// co_await expression.
Platform::Async<void> resend(SectionSend send, Section::Action action, std::optional<Platform::Animation> animation) {
  auto sending = send(std::move(action), animation);
  co_await std::move(sending);
}

// The selection is written only after finishTaskEdit has been awaited, so the clean-up comes first
// and the new selection second. The id is taken by value because a coroutine outlives the call
// that started it, and a reference could dangle after the first suspension.
Platform::Async<void> selectAfterFinishing(SectionSend send, std::string id) {
  auto sending = send(Section::FinishTaskEdit{}, Section::spring);
  co_await std::move(sending);
  Platform::Shared(SharedKeys::selectedSections).set({id});
}

// One save per keystroke, each carrying its action's moment: a save that reaches the store after
// a later one leaves the later title in place.
Platform::Async<void> saveTitle(SectionSend, std::string id, std::string title, Platform::Date moment,
                                Platform::Logger logger) {
  try {
    const auto sections = Platform::Dependency<DataManagerKey>{}().sectionDB;
    SectionChange change;
    // Only the title is set on the change; the other fields keep their defaults.
    change.title = std::move(title);
    auto saving = sections->modifySection(id, std::move(change), moment);
    co_await std::move(saving);
  } catch (const std::exception& error) {
    logger.error("Error updating section title: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, "Error updating section title");
  }
}

// Tasks go first and the section last, so a failure part way leaves the section in place with the
// tasks not yet reached. With three tasks and a failure on the second, the first has been deleted,
// while the third and the section were never tried.
Platform::Async<void> deleteSection(SectionSend, std::string id, Platform::Logger logger) {
  try {
    const DataManager data = Platform::Dependency<DataManagerKey>{}();
    auto reading = data.taskDB->fetchTasksInSection(id);
    const auto tasks = co_await std::move(reading);
    // One undo step per task, so the user can bring them back one by one.
    for (const auto& task : tasks) {
      auto deleting = data.taskDB->deleteTask(task.id);
      co_await std::move(deleting);
    }
    auto removing = data.sectionDB->deleteSection(id);
    co_await std::move(removing);
  } catch (const std::exception& error) {
    logger.error("Error deleting section: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, "Error deleting section");
  }
}

// Calling front() on an empty vector is undefined behaviour, so an empty list gives an empty
// string instead.
std::string firstOf(const std::vector<std::string>& ids) { return ids.empty() ? std::string() : ids.front(); }

// One call operator per alternative of Action. The operators are const yet still change the state,
// because they write through the reference. The struct lives for a single reduce call, so an
// effect must be given values and never this object.
struct SectionReducer {
  const Section& feature;
  SectionState& state;

  SectionEffect operator()(const Section::Binding& binding) const {
    // Only the title is stored; a flag of the dialog writes nothing.
    if (!binding.is<&SectionState::title>()) return {};
    // Saves state.title rather than a value from the binding, so the new text must already be in
    // the state here. The moment is read now and not inside the effect, which keeps the moments in
    // typing order even when the saves overlap.
    return SectionEffect::run(saveTitle, state.id, state.title, sectionCurrentDate(), feature.logger);
  }
  SectionEffect operator()(const Section::OnDrag& drag) const {
    const Platform::Date moment = sectionCurrentDate();
    // An update exactly 0.5 seconds after the last one taken is still dropped. With updates at
    // 10.0, 10.25, 10.5 and 10.75, the first and the last are taken. A dropped update changes
    // nothing, not even the position.
    if (moment.timeIntervalSince(state.lastDragTime) <= Section::dragThrottleSeconds) return {};
    state.lastDragTime = moment;
    state.draggedSections.set({state.id});
    state.dragPosition.set(drag.position);
    return {};
  }
  SectionEffect operator()(const Section::SectionDropUpdated& update) const {
    state.dragPosition.set(update.position);
    return {};
  }
  SectionEffect operator()(const Section::DeleteButtonTapped&) const {
    const auto tasks = state.allTasks.value();
    const bool hasTasks =
        std::any_of(tasks.begin(), tasks.end(), [&](const ZelCore::TaskDo& task) { return task.sectionID == state.id; });
    // An empty section skips the dialog and goes straight to the confirmed deletion. One task with
    // this section's id is enough to ask first.
    if (!hasTasks) return SectionEffect::run(resend, Section::Action(Section::DeleteConfirmationButtonTapped{}), std::nullopt);
    state.showDeleteAlert = true;
    return {};
  }
  SectionEffect operator()(const Section::DeleteConfirmationButtonTapped&) const {
    return SectionEffect::run(deleteSection, state.id, feature.logger);
  }
  SectionEffect operator()(const Section::FinishTaskEdit&) const {
    state.selectedTask.set(std::nullopt);
    state.draggedSections.set({});
    state.draggedTasks.set({});
    state.taskDropTarget.set(std::nullopt);
    state.sectionDropDestination.set("");
    // Puts the throttle back to its starting value, so the first update of the next drag is taken
    // at once.
    state.lastDragTime = Platform::Date::distantPast();
    state.focusedField.set(FieldType::title);
    return {};
  }
  SectionEffect operator()(const Section::PerformDrop&) const {
    // The effect runs after the keys below are cleared, so it works from this copy. All four
    // fields are strings, and a swapped order would still compile; keep them in the order Drop
    // declares. The dragged tasks are left in place here and cleared by finishTaskEdit.
    Section::Drop drop{state.id, firstOf(state.draggedTasks.value()), state.sectionDropDestination.value(),
                 firstOf(state.draggedSections.value())};
    state.draggedSections.set({});
    state.sectionDropDestination.set("");
    return SectionEffect::run(&Section::performDrop, std::move(drop), feature.logger);
  }
  SectionEffect operator()(const Section::RenameButtonTapped&) const {
    // Set before titleTapped is handled, because that action starts editing only for a section
    // already selected. For an unselected one it merely selects, and the flag set here then makes
    // the field appear.
    state.isEditing = true;
    return SectionEffect::run(resend, Section::Action(Section::TitleTapped{}), Section::spring);
  }
  SectionEffect operator()(const Section::SectionDropEntered&) const {
    const std::string dragged = firstOf(state.draggedSections.value());
    // A section is no destination for itself, and an id that is not in the shared list is ignored.
    // In both cases the destination recorded earlier stays as it was.
    if (dragged != state.id && state.allSections.value().find(dragged) != nullptr) {
      state.sectionDropDestination.set(state.id);
    }
    return {};
  }
  SectionEffect operator()(const Section::TaskDropEntered&) const {
    if (!state.draggedTasks.value().empty()) {
      state.taskDropTarget.set(TaskDropTarget{TaskDropTarget::Section{state.id}});
    }
    return {};
  }
  SectionEffect operator()(const Section::TitleDoubleTapped&) const {
    state.isEditing = true;
    // Selects at once instead of through selectAfterFinishing, so the section is both selected and
    // editing before the follow-up action runs.
    state.selectedSections.set({state.id});
    return SectionEffect::run(resend, Section::Action(Section::FinishTaskEdit{}), Section::spring);
  }
  SectionEffect operator()(const Section::TitleTapped&) const {
    // Reads the selection as it was before this tap. The first tap on an unselected section only
    // selects it; a tap on a section already selected starts editing.
    if (state.isSelected()) {
      state.isEditing = true;
      state.focusedField.set(FieldType::title);
    }
    return SectionEffect::run(selectAfterFinishing, state.id);
  }
};

}  // namespace

ProjectSectionFeature::State::State(const ZelCore::ProjectSection& section)
    : allSections(SharedKeys::allSections),
      allTasks(SharedKeys::allTasks),
      color(section.color),
      draggedTasks(SharedKeys::draggedTasks),
      draggedSections(SharedKeys::draggedSections),
      dragPosition(SharedKeys::dragPosition),
      focusedField(SharedKeys::focusedField),
      id(section.id),
      projectID(section.projectID),
      sectionDropDestination(SharedKeys::sectionDropDestination),
      selectedSections(SharedKeys::selectedSections),
      selectedTask(SharedKeys::selectedTask),
      taskDropTarget(SharedKeys::taskDropTarget),
      title(section.title) {}

bool ProjectSectionFeature::State::isSelected() const {
  const auto selected = selectedSections.value();
  return std::find(selected.begin(), selected.end(), id) != selected.end();
}

ProjectSectionFeature::Effect ProjectSectionFeature::reduce(SectionState& state, const Action& action) const {
  // The visit covers the whole variant, so a new action without a matching operator in
  // SectionReducer does not compile.
  return std::visit(SectionReducer{*this, state}, action);
}

}  // namespace Vorna
