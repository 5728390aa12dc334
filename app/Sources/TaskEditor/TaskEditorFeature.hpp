/*
 * Defines the editor's state, the variant of actions it accepts and the reducer that joins them. A
 * host builds State from a task and sends Action values; the step from children() handles the
 * preset list, and reduce then edits the state and returns an Effect. The order of actions matters
 * for pickers: a button action sets focusedField, and a later TimeSelected, or a DateSelected
 * without a field, goes to whatever is focused then. The Shared members are tied to keys outside
 * the editor, so a write to them is not private to this state.
 */
#pragma once

// The task editor: the form in which the user edits one task. Every edit changes the editor's
// working copy `task` at once and starts one effect that brings the stored task into line; the
// effects come back only through actions.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/Components/RecurrenceSelectionFeature.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "core/Sources/Models/UserTag.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Composition.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Feature/SharedValues.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

// Has no data members of its own; whatever lasts from one action to the next is in State.
struct TaskEditorFeature {
  struct State {
    // Built only from a task: the shared fields connect to their keys, the three picker dates are
    // the current moment, and the time texts follow a start that carries a time.
    explicit State(ZelCore::TaskDo editedTask);

    Platform::Shared<Platform::IdentifiedArray<ZelCore::Project>> allProjects;
    Platform::Shared<Platform::IdentifiedArray<ZelCore::UserTag>> allTags;
    // UpdateTask and SaveTaskNotes put the edited task back into this list themselves; the other
    // handlers leave the list alone.
    Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks;
    // Set to the current moment whenever the end time picker opens, not to the task's end. It must
    // stay declared above selectedDate and startTimePickerDate, because the constructor copies it
    // into both.
    Platform::Date endTimePickerDate;
    std::string endTimeString;
    // The field with focus or whose picker is open; at most one picker is open in the window.
    Platform::Shared<std::optional<FieldType>> focusedField;
    // Tells the effects which stored task is meant. UpdateEditor replaces it together with `task`;
    // changing one without the other would save edits to the wrong task.
    std::string id;
    // Never set by the editor; compared all the same, so hosts can tell a draft editor apart.
    bool isDraft = false;
    bool isHoveringDelete = false;
    // Holds a value from the opening of the preset list until the repeat button is tapped again;
    // the child reducer runs only while it does.
    std::optional<RecurrenceSelectionFeature::State> recurrenceSelectionState;
    std::string reminderString;
    // Where a date picker opens: on the deadline or the start if there is one, else on the current
    // moment, and for the start never before now.
    Platform::Date selectedDate;
    Platform::Shared<std::optional<std::string>> selectedTask;
    std::optional<std::string> selectedTagID;
    bool showRecurrencePicker = false;
    // Set by the start time, end time and reminder buttons. Clearing the focus does not reset it;
    // ChangeShowTimePicker does.
    bool showTimePicker = false;
    bool isUploadingAttachment = false;
    Platform::Date startTimePickerDate;
    // Used in both directions: handlers write it from task.startDate, and CheckStartTimeString
    // reads it back into the date.
    std::string startTimeString;
    ZelCore::TaskDo task;
    // Emptied by AddAttachmentLink, which takes the link from the action and not from here.
    std::string urlString;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allProjects, allTags, allTasks, endTimePickerDate, endTimeString, focusedField, id, isDraft,
                 isHoveringDelete, recurrenceSelectionState, reminderString, selectedDate, selectedTask,
                 selectedTagID, showRecurrencePicker, showTimePicker, isUploadingAttachment,
                 startTimePickerDate, startTimeString, task, urlString)
  };

  // --- actions, in their fixed order ------------------------------------------------------------
  struct AddAttachmentLink {
    // Raw text, checked by the reducer; if it is no link, a warning is shown and nothing is
    // attached.
    std::string link;
  };
  struct ImportAttachmentFile {
    std::string path;  // a local file the user picked
  };
  struct SetUploadingAttachment {
    bool value = false;
  };
  struct RemoveAttachment {
    std::string attachmentID;
  };
  struct ChangeShowRepeatPicker {
    bool newValue = false;
  };
  struct ChangeShowTimePicker {
    bool newValue = false;
  };
  using CheckStartTimeString = Platform::Tag<"checkStartTimeString">;
  using ClearDeadlineButtonTapped = Platform::Tag<"clearDeadlineButtonTapped">;
  using ClearNotesButtonTapped = Platform::Tag<"clearNotesButtonTapped">;
  using ClearRecurrenceSelected = Platform::Tag<"clearRecurrenceSelected">;
  using ClearReminderButtonTapped = Platform::Tag<"clearReminderButtonTapped">;
  using ClearRepeatButtonTapped = Platform::Tag<"clearRepeatButtonTapped">;
  using ClearStartDateButtonTapped = Platform::Tag<"clearStartDateButtonTapped">;
  using ClearTimeButtonTapped = Platform::Tag<"clearTimeButtonTapped">;
  using ClearTitleButtonTapped = Platform::Tag<"clearTitleButtonTapped">;
  using CloseEditorAndUpdateProject = Platform::Tag<"closeEditorAndUpdateProject">;
  using CloseSelectors = Platform::Tag<"closeSelectors">;
  struct DateSelected {
    Platform::Date date;
    // Empty means the focused field. Only the deadline and the start date have an effect here.
    std::optional<FieldType> field;
  };
  using DeadlineButtonTapped = Platform::Tag<"deadlineButtonTapped">;
  struct DeleteButtonHovered {
    bool hover = false;
  };
  using DeleteButtonTapped = Platform::Tag<"deleteButtonTapped">;
  using EndTimeButtonTapped = Platform::Tag<"endTimeButtonTapped">;
  using NewTagButtonTapped = Platform::Tag<"newTagButtonTapped">;
  using OnAppear = Platform::Tag<"onAppear">;
  struct QuickRecurrenceSelected {
    ZelCore::Recurrence::Frequency frequency = ZelCore::Recurrence::Frequency::daily;
  };
  struct TimeSelected {
    Platform::Date date;
  };
  struct TimesSelected {
    // Replaces start and end without moving the reminder; UpdateTaskTimes is the variant that
    // moves it.
    Platform::Date startDate;
    Platform::Date endDate;
  };
  using ProjectFieldPressed = Platform::Tag<"projectFieldPressed">;
  struct ProjectSelected {
    std::string projectID;
  };
  using ReminderButtonTapped = Platform::Tag<"reminderButtonTapped">;
  using RecurrenceButtonTapped = Platform::Tag<"recurrenceButtonTapped">;
  struct RecurrenceSelectionAction {
    // children() names this member to find the child's action, and the reducer then reads the
    // chosen interval from it.
    RecurrenceSelectionFeature::Action action;
  };
  struct SaveRepeatButtonTapped {
    // Always a full rule; removing one goes through ClearRepeatButtonTapped.
    ZelCore::Recurrence newRecurrence;
  };
  struct SetFocusedField {
    std::optional<FieldType> field;
  };
  using StartDateButtonTapped = Platform::Tag<"startDateButtonTapped">;
  using StartTimeButtonTapped = Platform::Tag<"startTimeButtonTapped">;
  struct UpdateEditor {
    // Becomes State::id, but only if the task that comes with it is not older than the working
    // copy.
    std::string newTaskID;
    ZelCore::TaskDo task;
  };
  using UpdateReminderString = Platform::Tag<"updateReminderString">;
  using UpdateEndTimeString = Platform::Tag<"updateEndTimeString">;
  using UpdateStartTimeString = Platform::Tag<"updateStartTimeString">;
  struct UpdateTask {
    // An empty member leaves its part of the task alone. `reminder` set to true puts the reminder
    // on `date`.
    std::optional<std::string> title;
    std::optional<Platform::Date> date;
    std::optional<bool> reminder;
  };
  struct UpdateTaskTags {
    std::vector<std::string> tags;
  };
  struct UpdateTaskTimes {
    // A reminder moves by the same interval as the start, or onto the new start if there was none
    // before.
    Platform::Date startDate;
    Platform::Date endDate;
  };
  struct UpdateStartDate {
    Platform::Date date;
    // True sets the reminder to the same date; false leaves it as it is.
    bool reminder = false;
  };
  struct PreviewTimeSelected {
    // Shown in the working copy only; a TimeSelected action is needed to save the time.
    Platform::Date date;
  };
  struct SaveTaskNotes {
    std::string notes;
  };

  using Action = std::variant<
      Platform::BindingAction<State>, AddAttachmentLink, ImportAttachmentFile, SetUploadingAttachment,
      RemoveAttachment, ChangeShowRepeatPicker, ChangeShowTimePicker, CheckStartTimeString,
      ClearDeadlineButtonTapped, ClearNotesButtonTapped, ClearRecurrenceSelected, ClearReminderButtonTapped,
      ClearRepeatButtonTapped, ClearStartDateButtonTapped, ClearTimeButtonTapped, ClearTitleButtonTapped,
      CloseEditorAndUpdateProject, CloseSelectors, DateSelected, DeadlineButtonTapped, DeleteButtonHovered,
      DeleteButtonTapped, EndTimeButtonTapped, NewTagButtonTapped, OnAppear, QuickRecurrenceSelected,
      TimeSelected, TimesSelected, ProjectFieldPressed, ProjectSelected, ReminderButtonTapped,
      RecurrenceButtonTapped, RecurrenceSelectionAction, SaveRepeatButtonTapped, SetFocusedField,
      StartDateButtonTapped, StartTimeButtonTapped, UpdateEditor, UpdateReminderString, UpdateEndTimeString,
      UpdateStartTimeString, UpdateTask, UpdateTaskTags, UpdateTaskTimes, UpdateStartDate, PreviewTimeSelected,
      SaveTaskNotes>;
  using Effect = Platform::Effect<Action>;
  using Binding = Platform::BindingAction<State>;

  // The preset list runs first, while it is open.
  static auto children() {
    // The two member pointers tie the child to its state and its action. The same
    // RecurrenceSelectionAction also reaches reduce, where the chosen preset is applied to the
    // task.
    return Platform::steps(
        Platform::ifLet<&State::recurrenceSelectionState, &RecurrenceSelectionAction::action>(
            RecurrenceSelectionFeature{}));
  }

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
