/*
 * Handles the editor's actions: reduce hands an action to the Reduce overload for its type, which
 * edits the state and returns an effect, empty when nothing has to run. Plain field edits go
 * through save, with a TaskChange that holds just the fields touched, while several date,
 * reminder, attachment and repeat edits have effects of their own. Picker input depends on the
 * shared focus: a button sets it, and dateSelected, timeSelected and previewTimeSelected read it
 * to find the field that is meant. ClearRecurrenceSelected and QuickRecurrenceSelected change
 * nothing themselves and forward another action.
 */
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"

#include <algorithm>
#include <charconv>

#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/TaskEditor/RecurrenceRules.hpp"
#include "app/Sources/TaskEditor/TaskEditorEffects.hpp"
#include "app/Sources/TaskEditor/TaskEditorLink.hpp"
#include "app/Sources/TaskEditor/TaskTimeText.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using F = TaskEditorFeature;
using Effect = F::Effect;
using State = F::State;
using Platform::Date;
using ZelCore::TaskDo;
namespace Effects = TaskEditorEffects;

// Reads the clock anew at each call, so two calls may differ. Handlers that need one moment in two
// places, such as addAttachmentLink and SaveTaskNotes, keep it in a local.
Date currentDate() { return Platform::Dependency<Platform::DateKey>{}()(); }
Platform::Calendar calendar() { return Platform::Calendar::current(); }
std::string timeText(Date date) { return ZelCore::timeString(date, calendar()); }

std::optional<FieldType> focus(const State& state) { return state.focusedField.value(); }
void setFocus(State& state, std::optional<FieldType> field) { state.focusedField.set(field); }

// A picker button: closes its own picker, else opens it (the caller's `open`).
template <class Open>
Effect toggle(State& state, FieldType field, Open open) {
  // An empty focus equals no field, so with nothing focused this goes on to `open`. Closing gives
  // an empty effect: no date or time is saved by it.
  if (focus(state) == field) {
    setFocus(state, std::nullopt);
    return {};
  }
  return open();
}

// "14" and "-5" read; "1a", "" and values beyond 64 bits do not.
std::optional<long long> decimalInteger(std::string_view text) {
  // std::from_chars takes a leading minus but no plus, so the plus is dropped by hand: "+7" reads
  // as 7.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use and still reports success: "1a" gives 1
  // with `end` on the 'a'. Only text that was used up to its end counts as a number.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Gives one part more than there are colons, empty parts included: "9:30" gives "9" and "30", "9:"
// gives "9" and "", and "" gives one empty part. The parts are views into `text`, which must
// outlive them.
std::vector<std::string_view> splitAtColons(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) return parts;
    start = colon + 1;
  }
}

// Takes only the id from the state. A value edited in state.task is saved by this effect only if
// the caller has put it into `change` as well.
Effect save(const State& state, TaskChange change, Date moment, Effects::SaveFailure failure) {
  return Effect::run(&Effects::saveFields, state.id, std::move(change), moment, std::move(failure));
}

// --- dates and times ------------------------------------------------------------------------------

Effect dateSelected(State& state, const F::DateSelected& action) {
  // A field named by the action wins over the focus. If the result is neither the deadline nor the
  // start date, the function returns with the focus and the task as they were.
  const std::optional<FieldType> field = action.field ? action.field : focus(state);
  TaskDo& task = state.task;
  if (field == FieldType::deadline) {
    task.deadline = action.date;
  } else if (field == FieldType::startDate) {
    // The reminder moves to the picked day and keeps its time of day: 5 May 09:00 with 8 May
    // picked becomes 8 May 09:00. If the two cannot be combined, it stays put.
    if (task.reminder) {
      if (const auto moved = combineTimeOfDay(*task.reminder, action.date, calendar())) task.reminder = moved;
    }
    // `start` is filled only for a start that carries a time, which then keeps its clock time on
    // the new day. Otherwise the picked date is taken as it comes and the time text is left alone.
    std::optional<Date> start;
    if (task.startDate && task.startDateIncludesTime) start = combineTimeOfDay(*task.startDate, action.date, calendar());
    if (start) {
      task.startDate = start;
      state.startTimeString = timeText(*start);
    } else {
      task.startDate = action.date;
    }
    // The end goes to the picked day too, with its own time of day, and counts from here on as
    // carrying a time.
    if (task.endDate) {
      if (const auto end = combineTimeOfDay(*task.endDate, action.date, calendar())) {
        task.endDate = end;
        task.endDateIncludesTime = true;
        state.endTimeString = timeText(*end);
      }
    }
  } else {
    return {};
  }
  // Read before the focus is cleared on the next line. The effect has to know which field the date
  // was for, and an action without a field has no other source for it.
  const auto focused = focus(state);
  setFocus(state, std::nullopt);
  return Effect::run(&Effects::saveSelectedDate, state.id, action.field ? action.field : focused, action.date,
                     task.startDate, task.endDate, task.endDateIncludesTime, task.reminder, task.reminderIsAlarm,
                     task.title, currentDate());
}

// The reminder takes the picked moment whole, day included, and closes its picker. Start and end
// take only the time of day from it and keep the focus, so further picks reach the same field.
Effect timeSelected(State& state, Date picked) {
  TaskDo& task = state.task;
  const auto field = focus(state);
  if (field == FieldType::reminder) {
    task.reminder = picked;
    state.reminderString = timeText(picked);
    setFocus(state, std::nullopt);
    return Effect::run(&Effects::saveReminderTime, state.id, picked, task.reminderIsAlarm, task.title, currentDate());
  }
  if (field != FieldType::startTime && field != FieldType::endTime) return {};
  // The start supplies the day for both times, so without one there is nothing to put the time on
  // and the pick is ignored.
  if (!task.startDate) return {};
  // The first argument gives the time and the second the day: 9 May 14:30 picked for a task that
  // starts on 5 May gives 5 May 14:30.
  const auto combined = combineTimeOfDay(picked, *task.startDate, calendar());
  if (!combined) return {};
  TaskChange change;
  if (field == FieldType::startTime) {
    task.startDate = combined;
    state.startTimeString = timeText(*combined);
    task.startDateIncludesTime = true;
    change.startDate = combined;
    change.startDateIncludesTime = true;
    return save(state, std::move(change), currentDate(), {"Failed to update start time", false});
  }
  task.endDate = combined;
  state.endTimeString = timeText(*combined);
  task.endDateIncludesTime = true;
  change.endDate = combined;
  change.endDateIncludesTime = true;
  return save(state, std::move(change), currentDate(), {"Failed to update end time", false});
}

// Makes the same change to start or end as timeSelected but returns no effect, so the new time
// shows in the working copy while the stored task stays as it is. It ignores a focused reminder.
Effect previewTimeSelected(State& state, Date picked) {
  TaskDo& task = state.task;
  const auto field = focus(state);
  if ((field != FieldType::startTime && field != FieldType::endTime) || !task.startDate) return {};
  const auto combined = combineTimeOfDay(picked, *task.startDate, calendar());
  if (!combined) return {};
  if (field == FieldType::startTime) {
    task.startDate = combined;
    state.startTimeString = timeText(*combined);
    task.startDateIncludesTime = true;
  } else {
    task.endDate = combined;
    state.endTimeString = timeText(*combined);
    task.endDateIncludesTime = true;
  }
  return {};
}

Effect checkStartTimeString(State& state) {
  // The text is normalized even when the task has no start, and it stays normalized when one of
  // the checks below fails.
  state.startTimeString = normalizedTimeString(state.startTimeString, calendar());
  TaskDo& task = state.task;
  if (!task.startDate) return {};
  const auto parts = splitAtColons(state.startTimeString);
  // Only text with exactly one colon is read: "9:30" gives 9 and 30, while "9" or "9:30:00" leaves
  // both empty and ends at the check below.
  const auto hour = parts.size() == 2 ? decimalInteger(parts[0]) : std::nullopt;
  const auto minute = parts.size() == 2 ? decimalInteger(parts[1]) : std::nullopt;
  if (!hour || !minute) {
    Platform::Logger{"TaskEditorFeature"}.debug("Invalid time string format when checking.");
    return {};
  }
  // The range test comes before the casts, so a huge 64-bit number cannot be cut down to an int
  // that looks valid. "24:00" fails here, and a calendar call without a result ends on the same
  // error path.
  const auto moved = (*hour >= 0 && *hour < 24 && *minute >= 0 && *minute < 60)
                         ? calendar().dateBySettingHour(static_cast<int>(*hour), static_cast<int>(*minute), 0,
                                                        *task.startDate)
                         : std::nullopt;
  if (!moved) {
    Platform::Logger{"TaskEditorFeature"}.error("Failed to update task date.");
    return {};
  }
  task.startDate = moved;
  task.startDateIncludesTime = true;
  return Effect::run(&Effects::saveCheckedStartTime, state.id, task.title, *moved, task.reminder, currentDate());
}

Effect updateTaskTimes(State& state, const F::UpdateTaskTimes& action) {
  TaskDo& task = state.task;
  // Kept before the start is overwritten, because the reminder's shift is measured from it.
  const auto oldStart = task.startDate;
  task.startDate = action.startDate;
  task.endDate = action.endDate;
  task.startDateIncludesTime = true;
  task.endDateIncludesTime = true;
  // The reminder keeps its lead on the start.
  if (task.reminder) {
    // The reminder moves by as much as the start does: start 10:00, reminder 09:45 and new start
    // 12:00 give two hours more, so 11:45. Without an old start there is no lead to keep, and the
    // reminder falls on the new start.
    task.reminder = oldStart ? task.reminder->addingTimeInterval(action.startDate.timeIntervalSince(*oldStart))
                             : action.startDate;
  }
  TaskChange change;
  change.startDate = action.startDate;
  // The change holds no reminder date, only this flag; the shifted date above belongs to the
  // working copy.
  change.reminderFollowsStart = true;
  change.endDate = action.endDate;
  change.startDateIncludesTime = true;
  change.endDateIncludesTime = true;
  return save(state, std::move(change), currentDate(), {"Error updating task times", false});
}

// --- attachments ----------------------------------------------------------------------------------

Effect addAttachmentLink(State& state, const std::string& text) {
  // Cleared before parsing, so the input field is emptied for a refused link too. `text` comes
  // from the action and is not affected.
  state.urlString.clear();
  const auto link = TaskEditorLink::parse(text);
  if (!link) {
    WarningHelper::showWarning("Invalid link", std::nullopt, WarningType::warning);
    return {};
  }
  ZelCore::Attachment attachment;
  // The id is made here so that the attachment in the working copy and the one given to the effect
  // share it; removeAttachment finds attachments by that id.
  attachment.id = Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
  attachment.kind = ZelCore::AttachmentKind::link;
  // A link such as "https:page" has no host part, and its full text then serves as the name.
  attachment.name = link->host.empty() ? link->text : link->host;
  attachment.url = link->text;
  const Date moment = currentDate();
  attachment.createdAt = moment;
  // The list gets a copy; the original is moved into the effect on the next line, so this must
  // come first.
  state.task.attachments.push_back(attachment);
  return Effect::run(&Effects::addLinkAttachment, state.id, std::move(attachment), moment);
}

Effect removeAttachment(State& state, const std::string& attachmentID) {
  // An unknown id removes nothing from the working copy, yet the effect still runs for it.
  std::erase_if(state.task.attachments, [&](const ZelCore::Attachment& a) { return a.id == attachmentID; });
  return Effect::run(&Effects::removeAttachment, state.id, attachmentID, currentDate());
}

// --- repeat rules ---------------------------------------------------------------------------------

Effect presetChosen(State& state, const std::string& interval) {
  const auto oldStart = state.task.startDate;
  // The rule is worked out from the present start, which is dropped further down, so this has to
  // come first.
  auto rule = recurrencePreset(interval, oldStart, currentDate(), calendar());
  // "Custom..." opens the full editor elsewhere; it makes no rule, so it changes nothing here.
  if (!rule) return {};
  state.showRecurrencePicker = false;
  state.task.isRepeating = true;
  state.task.recurrence = rule;
  // Taking a preset removes the start date and its time flag from the task, unlike
  // SaveRepeatButtonTapped, which leaves the working copy's start alone.
  state.task.startDate.reset();
  state.task.startDateIncludesTime = false;
  TaskChange change;
  change.isRepeating = std::optional<bool>(true);
  change.recurrence = std::optional<ZelCore::Recurrence>(*rule);
  // An empty date assigned on purpose says that the field is to be cleared. A field that is not
  // assigned at all stays out of the change.
  change.startDate = std::optional<Date>();
  change.startDateIncludesTime = false;
  return save(state, std::move(change), currentDate(), {"Error updating task recurrence", false});
}

// --- the whole catalogue --------------------------------------------------------------------------

struct Reduce {
  // A reference, so the const call operators can still edit the caller's state. std::visit needs
  // an overload for every alternative of Action, so an action added without one does not compile.
  State& state;

  Effect operator()(const F::Binding& binding) const {
    // Of the bound fields only the alarm switch starts an effect. Its new value is read from the
    // state, so the binding must already have been written there when this runs.
    if (!binding.is<&State::task, &TaskDo::reminderIsAlarm>()) return {};
    const TaskDo& task = state.task;
    return Effect::run(&Effects::saveReminderAlarm, state.id, task.reminder, task.reminderIsAlarm, task.title, currentDate());
  }
  Effect operator()(const F::AddAttachmentLink& a) const { return addAttachmentLink(state, a.link); }
  Effect operator()(const F::ImportAttachmentFile& a) const {
    // Stays true when this handler returns; a SetUploadingAttachment action with false switches it
    // off.
    state.isUploadingAttachment = true;
    const std::string objectName = Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
    return Effect::run(&Effects::importAttachmentFile, state.id, a.path, objectName, currentDate());
  }
  Effect operator()(const F::SetUploadingAttachment& a) const {
    state.isUploadingAttachment = a.value;
    return {};
  }
  Effect operator()(const F::RemoveAttachment& a) const { return removeAttachment(state, a.attachmentID); }
  Effect operator()(const F::ChangeShowRepeatPicker& a) const {
    state.showRecurrencePicker = a.newValue;
    return {};
  }
  Effect operator()(const F::ChangeShowTimePicker& a) const {
    state.showTimePicker = a.newValue;
    return {};
  }
  Effect operator()(const F::CheckStartTimeString&) const { return checkStartTimeString(state); }
  Effect operator()(const F::ClearDeadlineButtonTapped&) const {
    state.task.deadline.reset();
    TaskChange change;
    change.deadline = std::optional<Date>();
    return save(state, std::move(change), currentDate(), {"Error updating task deadline", false});
  }
  Effect operator()(const F::ClearNotesButtonTapped&) const {
    state.task.notes.clear();
    TaskChange change;
    change.notes = std::string();
    return save(state, std::move(change), currentDate(), {"Error updating task notes", false});
  }
  Effect operator()(const F::ClearRecurrenceSelected&) const {
    // Goes round through another action, so that the clearing of the rule is written once, in the
    // ClearRepeatButtonTapped handler.
    return Effect::run(&Effects::forward, F::Action(F::ClearRepeatButtonTapped{}));
  }
  Effect operator()(const F::ClearReminderButtonTapped&) const {
    state.reminderString.clear();
    state.task.reminder.reset();
    state.task.reminderIsAlarm = false;
    return Effect::run(&Effects::clearReminder, state.id, currentDate());
  }
  Effect operator()(const F::ClearRepeatButtonTapped&) const {
    state.task.recurrence.reset();
    state.task.isRepeating = false;
    TaskChange change;
    change.isRepeating = std::optional<bool>(false);
    change.recurrence = std::optional<ZelCore::Recurrence>();
    return save(state, std::move(change), currentDate(), {"Error updating task repeat", false});
  }
  Effect operator()(const F::ClearStartDateButtonTapped&) const {
    state.startTimeString.clear();
    TaskDo& task = state.task;
    task.startDate.reset();
    task.startDateIncludesTime = false;
    // An end time is placed on the day of the start, so the end goes when the start goes, and the
    // reminder with it.
    task.endDate.reset();
    task.endDateIncludesTime = false;
    task.reminder.reset();
    TaskChange change;
    change.startDate = std::optional<Date>();
    change.startDateIncludesTime = false;
    change.endDateIncludesTime = false;
    change.endDate = std::optional<Date>();
    change.reminder = std::optional<Date>();
    return save(state, std::move(change), currentDate(), {"Error updating task on SwiftData", true});
  }
  Effect operator()(const F::ClearTimeButtonTapped&) const {
    TaskDo& task = state.task;
    // The start keeps its stored value, clock part included; the flag alone says that the time no
    // longer counts. The end, by contrast, is removed altogether.
    task.startDateIncludesTime = false;
    state.startTimeString.clear();
    task.endDateIncludesTime = false;
    state.endTimeString.clear();
    task.endDate.reset();
    TaskChange change;
    change.startDateIncludesTime = false;
    change.endDateIncludesTime = false;
    change.endDate = std::optional<Date>();
    return save(state, std::move(change), currentDate(), {"Error updating task times", true});
  }
  Effect operator()(const F::ClearTitleButtonTapped&) const {
    // Empties the working copy only. A title gets into a TaskChange through UpdateTask.
    state.task.title.clear();
    return {};
  }
  Effect operator()(const F::CloseEditorAndUpdateProject&) const {
    // Dropping the shared selection is all that happens here; no project is written.
    state.selectedTask.set(std::nullopt);
    return {};
  }
  Effect operator()(const F::CloseSelectors&) const {
    setFocus(state, std::nullopt);
    return {};
  }
  Effect operator()(const F::DateSelected& a) const { return dateSelected(state, a); }
  Effect operator()(const F::DeadlineButtonTapped&) const {
    return toggle(state, FieldType::deadline, [&] {
      setFocus(state, FieldType::deadline);
      state.selectedDate = state.task.deadline.value_or(currentDate());
      return Effect();
    });
  }
  Effect operator()(const F::DeleteButtonHovered& a) const {
    state.isHoveringDelete = a.hover;
    return {};
  }
  Effect operator()(const F::DeleteButtonTapped&) const {
    // The selection is dropped at once, while the deletion runs as an effect that needs only the
    // id.
    state.selectedTask.set(std::nullopt);
    return Effect::run(&Effects::deleteTask, state.id);
  }
  Effect operator()(const F::EndTimeButtonTapped&) const {
    // Not a toggle: a second tap on the end time leaves the picker open, whereas the start time
    // button closes its own.
    if (focus(state) == FieldType::endTime) return {};
    setFocus(state, FieldType::endTime);
    state.endTimePickerDate = currentDate();
    state.showTimePicker = true;
    return {};
  }
  Effect operator()(const F::NewTagButtonTapped&) const {
    // Only a fresh id is chosen here; no tag is created and nothing is saved.
    state.selectedTagID = Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
    return {};
  }
  Effect operator()(const F::OnAppear&) const { return Effect::run(&Effects::trackScreen); }
  Effect operator()(const F::QuickRecurrenceSelected& a) const {
    auto rule = quickRule(a.frequency, state.task, currentDate(), calendar());
    // The finished rule returns as a SaveRepeatButtonTapped action, whose handler changes the
    // state and starts the save.
    return Effect::run(&Effects::forward, F::Action(F::SaveRepeatButtonTapped{std::move(rule)}));
  }
  Effect operator()(const F::TimeSelected& a) const { return timeSelected(state, a.date); }
  Effect operator()(const F::TimesSelected& a) const {
    TaskDo& task = state.task;
    // Both dates are taken whole, day included and whatever the focus is. The reminder stays where
    // it was, while updateTaskTimes would move it along.
    task.startDate = a.startDate;
    task.startDateIncludesTime = true;
    state.startTimeString = timeText(a.startDate);
    task.endDate = a.endDate;
    task.endDateIncludesTime = true;
    state.endTimeString = timeText(a.endDate);
    TaskChange change;
    change.startDate = a.startDate;
    change.startDateIncludesTime = true;
    change.endDate = a.endDate;
    change.endDateIncludesTime = true;
    return save(state, std::move(change), currentDate(), {"Failed to update end time", false});
  }
  Effect operator()(const F::ProjectFieldPressed&) const {
    setFocus(state, FieldType::projectSelection);
    return {};
  }
  Effect operator()(const F::ProjectSelected& a) const {
    state.task.projectID = a.projectID;
    setFocus(state, std::nullopt);
    return Effect::run(&Effects::moveToProject, state.id, a.projectID);
  }
  Effect operator()(const F::ReminderButtonTapped&) const {
    return toggle(state, FieldType::reminder, [&] {
      setFocus(state, FieldType::reminder);
      state.showTimePicker = true;
      return Effect();
    });
  }
  Effect operator()(const F::RecurrenceButtonTapped&) const {
    // Written out instead of using toggle, because closing must also drop the state of the preset
    // list.
    if (focus(state) == FieldType::recurrence) {
      setFocus(state, std::nullopt);
      state.recurrenceSelectionState.reset();
      return {};
    }
    setFocus(state, FieldType::recurrence);
    std::optional<std::string> selected;
    if (state.task.recurrence) selected = std::string(ZelCore::rawValue(state.task.recurrence->frequency));
    // Built anew at each opening, so the list starts from the task's present rule and start date
    // and not from an earlier visit.
    state.recurrenceSelectionState = RecurrenceSelectionFeature::State(selected, state.task.startDate);
    state.showRecurrencePicker = true;
    return {};
  }
  Effect operator()(const F::RecurrenceSelectionAction& a) const {
    // std::get throws if the child action holds another alternative, so a new kind of child action
    // needs a branch here first.
    return presetChosen(state, std::get<RecurrenceSelectionFeature::IntervalButtonTapped>(a.action).interval);
  }
  Effect operator()(const F::SaveRepeatButtonTapped& a) const {
    state.task.isRepeating = true;
    state.task.recurrence = a.newRecurrence;
    // The alarm switch goes off with a new rule, but the reminder date itself is kept.
    state.task.reminderIsAlarm = false;
    state.showRecurrencePicker = false;
    return Effect::run(&Effects::saveRepeat, state.id, a.newRecurrence, currentDate());
  }
  Effect operator()(const F::SetFocusedField& a) const {
    setFocus(state, a.field);
    return {};
  }
  Effect operator()(const F::StartDateButtonTapped&) const {
    return toggle(state, FieldType::startDate, [&] {
      setFocus(state, std::nullopt);
      setFocus(state, FieldType::startDate);
      if (state.task.startDate) {
        const Date current = currentDate();
        // The picker does not open on a past day: with a start on 3 May and today 5 May it opens
        // on 5 May. The task's own start is not changed by this.
        state.selectedDate = *state.task.startDate < current ? current : *state.task.startDate;
        return Effect();
      }
      state.selectedDate = currentDate();
      // Opening the picker on a task without a start already gives it one, in the working copy and
      // through the effect, before a date is picked. The time flag is not set.
      state.task.startDate = currentDate();
      return Effect::run(&Effects::setStartDateNow, state.id, currentDate());
    });
  }
  Effect operator()(const F::StartTimeButtonTapped&) const {
    return toggle(state, FieldType::startTime, [&] {
      setFocus(state, FieldType::startTime);
      state.startTimePickerDate = currentDate();
      state.showTimePicker = true;
      return Effect();
    });
  }
  Effect operator()(const F::UpdateEditor& a) const {
    // A task older than the working copy is dropped whole, id included, so that a late arrival
    // cannot undo newer edits.
    if (a.task.isOlderVersion(state.task)) return {};
    state.id = a.newTaskID;
    state.task = a.task;
    // The time texts still show the previous task at this point; refreshing them is left to the
    // effect.
    return Effect::run(&Effects::refreshTimeStrings);
  }
  Effect operator()(const F::UpdateReminderString&) const {
    if (state.task.reminder) state.reminderString = timeText(*state.task.reminder);
    return {};
  }
  Effect operator()(const F::UpdateEndTimeString&) const {
    // The flag decides, not the date: if it is set without an end date, the text shows the current
    // time. Without the flag the old text stays.
    if (state.task.endDateIncludesTime) state.endTimeString = timeText(state.task.endDate.value_or(currentDate()));
    return {};
  }
  Effect operator()(const F::UpdateStartTimeString&) const {
    if (state.task.startDateIncludesTime) state.startTimeString = timeText(state.task.startDate.value_or(currentDate()));
    return {};
  }
  Effect operator()(const F::UpdateTask& a) const {
    const Date moment = currentDate();
    TaskDo& task = state.task;
    TaskChange change;
    // Only values that are present are applied, so an absent title or date means "keep" and not
    // "clear".
    if (a.title) {
      task.title = *a.title;
      change.title = *a.title;
    }
    if (a.date) {
      task.startDate = a.date;
      change.startDate = a.date;
    }
    // True alone counts; false and an absent value both leave the reminder as it is. True without
    // a date empties the reminder, because it takes over the action's date as it stands.
    if (a.reminder == true) {
      task.reminder = a.date;
      change.reminder = a.date;
    }
    task.updatedAt = moment;
    // Comes after the edits and the new updatedAt, so the shared list receives the finished copy,
    // stamped with the moment that is also passed to save.
    state.allTasks.upsert(task);
    return save(state, std::move(change), moment, {"Error updating task", false});
  }
  Effect operator()(const F::UpdateTaskTags& a) const {
    state.task.tags = a.tags;
    TaskChange change;
    change.tags = a.tags;
    return save(state, std::move(change), currentDate(), {"Error updating task tags", false});
  }
  Effect operator()(const F::UpdateTaskTimes& a) const { return updateTaskTimes(state, a); }
  Effect operator()(const F::UpdateStartDate& a) const {
    state.task.startDate = a.date;
    TaskChange change;
    change.startDate = a.date;
    // False leaves the reminder untouched and does not clear it.
    if (a.reminder) {
      state.task.reminder = a.date;
      change.reminder = a.date;
    }
    return save(state, std::move(change), currentDate(), {"Error updating task start date", false});
  }
  Effect operator()(const F::PreviewTimeSelected& a) const { return previewTimeSelected(state, a.date); }
  Effect operator()(const F::SaveTaskNotes& a) const {
    // Refused before anything changes: a task too large for one cloud record would stay on this
    // computer alone.
    auto withNotes = state.task;
    withNotes.notes = a.notes;
    // The whole task is measured and not just the notes, so the same notes may fit in one task and
    // be refused in another. The copy keeps the working task unchanged until the answer is known.
    if (!TaskDocument::fitsInOneDocument(withNotes)) {
      WarningHelper::showWarning("Notes too long to save", "Shorten the notes to keep the task in sync",
                                 WarningType::error);
      return {};
    }
    const Date moment = currentDate();
    state.task.notes = a.notes;
    state.task.updatedAt = moment;
    state.allTasks.upsert(state.task);
    TaskChange change;
    change.notes = a.notes;
    return save(state, std::move(change), moment, {"Error updating task notes in SwiftData", false});
  }
};

}  // namespace

// Members are built in the order of their declaration, whatever the order of this list. `id` is
// declared before `task`, so it is copied from editedTask before that is moved away; declaring it
// after `task` would read a moved-from string.
TaskEditorFeature::State::State(TaskDo editedTask)
    : allProjects(SharedKeys::allProjects),
      allTags(SharedKeys::allTags),
      allTasks(SharedKeys::allTasks),
      endTimePickerDate(currentDate()),
      focusedField(SharedKeys::focusedField),
      id(editedTask.id),
      selectedDate(endTimePickerDate),
      selectedTask(SharedKeys::selectedTask),
      startTimePickerDate(endTimePickerDate),
      task(std::move(editedTask)) {
  // Reads the member `task`, since editedTask has been moved from by now. The start's flag decides
  // for both texts.
  if (task.startDateIncludesTime) {
    if (task.startDate) startTimeString = timeText(*task.startDate);
    if (task.endDate) endTimeString = timeText(*task.endDate);
  }
}

TaskEditorFeature::Effect TaskEditorFeature::reduce(State& state, const Action& action) const {
  // The visitor lives for this one call, and the effect of the chosen overload is returned as it
  // is.
  return std::visit(Reduce{state}, action);
}

}  // namespace Vorna
