/*
 * Checks the editor's state changes one action at a time. A test opens an editor on a task and
 * passes each send a function that turns the current state into the expected one; a send without
 * such a function states that nothing changes. Follow-up actions that come back from effects are
 * taken with receive, in the order they arrive. Focus, the task list, the selection and the
 * warning are shared values that outlive a single editor, so tests that open several set or clear
 * them in between.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestSupport.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Feature/Cases.hpp"

namespace {

using Vorna::FieldType;
using Vorna::Testing::berlinTime;
using Vorna::Testing::TaskEditorTest;
using ZelCore::Recurrence;
using ZelCore::TaskDo;
using F = Vorna::TaskEditorFeature;
using State = F::State;
using Platform::Date;

struct TaskEditorReducer : TaskEditorTest {};

// An action's index, its name and its place in both lists must agree. Adding, removing or moving a
// case shifts the index of those after it, so the action type and the two lists have to change
// together.
TEST_F(TaskEditorReducer, TheCatalogueListsEveryCaseInItsOrderAndFindsEachAction) {
  const std::vector<std::string_view> names = {
      "binding", "addAttachmentLink", "importAttachmentFile", "setUploadingAttachment", "removeAttachment",
      "changeShowRepeatPicker", "changeShowTimePicker", "checkStartTimeString", "clearDeadlineButtonTapped",
      "clearNotesButtonTapped", "clearRecurrenceSelected", "clearReminderButtonTapped", "clearRepeatButtonTapped",
      "clearStartDateButtonTapped", "clearTimeButtonTapped", "clearTitleButtonTapped",
      "closeEditorAndUpdateProject", "closeSelectors", "dateSelected", "deadlineButtonTapped",
      "deleteButtonHovered", "deleteButtonTapped", "endTimeButtonTapped", "newTagButtonTapped", "onAppear",
      "quickRecurrenceSelected", "timeSelected", "timesSelected", "projectFieldPressed", "projectSelected",
      "reminderButtonTapped", "recurrenceButtonTapped", "recurrenceSelectionAction", "saveRepeatButtonTapped",
      "setFocusedField", "startDateButtonTapped", "startTimeButtonTapped", "updateEditor", "updateReminderString",
      "updateEndTimeString", "updateStartTimeString", "updateTask", "updateTaskTags", "updateTaskTimes",
      "updateStartDate", "previewTimeSelected", "saveTaskNotes"};
  using Cases = Platform::Cases<F::Action>;
  // Stops the test on a different count, since the loop below indexes the catalogue with the
  // length of the expected list.
  ASSERT_EQ(Cases::count, 47u);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Cases::names[i], names[i]) << "case " << i + 1;

  // One action of every case, in order: the lookup finds each one's own case.
  const Date d = now;
  // These actions are only looked up and never sent, so empty payloads will do. Those that hold a
  // date or a rule need a value to be built at all.
  const std::vector<F::Action> actions = {
      F::Binding::set<&State::urlString>("x"), F::AddAttachmentLink{}, F::ImportAttachmentFile{},
      F::SetUploadingAttachment{}, F::RemoveAttachment{}, F::ChangeShowRepeatPicker{}, F::ChangeShowTimePicker{},
      F::CheckStartTimeString{}, F::ClearDeadlineButtonTapped{}, F::ClearNotesButtonTapped{},
      F::ClearRecurrenceSelected{}, F::ClearReminderButtonTapped{}, F::ClearRepeatButtonTapped{},
      F::ClearStartDateButtonTapped{}, F::ClearTimeButtonTapped{}, F::ClearTitleButtonTapped{},
      F::CloseEditorAndUpdateProject{}, F::CloseSelectors{}, F::DateSelected{d, std::nullopt},
      F::DeadlineButtonTapped{}, F::DeleteButtonHovered{}, F::DeleteButtonTapped{}, F::EndTimeButtonTapped{},
      F::NewTagButtonTapped{}, F::OnAppear{}, F::QuickRecurrenceSelected{}, F::TimeSelected{d},
      F::TimesSelected{d, d}, F::ProjectFieldPressed{}, F::ProjectSelected{}, F::ReminderButtonTapped{},
      F::RecurrenceButtonTapped{}, F::RecurrenceSelectionAction{}, F::SaveRepeatButtonTapped{Recurrence(Recurrence::Frequency::daily, 1)},
      F::SetFocusedField{}, F::StartDateButtonTapped{}, F::StartTimeButtonTapped{}, F::UpdateEditor{},
      F::UpdateReminderString{}, F::UpdateEndTimeString{}, F::UpdateStartTimeString{}, F::UpdateTask{},
      F::UpdateTaskTags{}, F::UpdateTaskTimes{d, d}, F::UpdateStartDate{d}, F::PreviewTimeSelected{d},
      F::SaveTaskNotes{}};
  ASSERT_EQ(actions.size(), 47u);
  for (std::size_t i = 0; i < actions.size(); ++i) {
    EXPECT_EQ(actions[i].index(), i);
    EXPECT_EQ(Cases::nameOf(actions[i]), names[i]);
  }
  // indexOf starts from a type, while the loop above started from values. Both count from zero,
  // which is why each number is one below the case's position.
  EXPECT_EQ(Cases::indexOf<F::ClearRepeatButtonTapped>(), 12u);  // the 13th
  EXPECT_EQ(Cases::indexOf<F::CheckStartTimeString>(), 7u);      // the 8th
  EXPECT_EQ(Cases::indexOf<F::DateSelected>(), 18u);             // the 19th
  EXPECT_EQ(Cases::indexOf<F::SaveTaskNotes>(), 46u);            // the 47th
}

// Each row changes one field of a copy, so a comparison that forgets a field fails under that
// field's name. The untouched copy guards the other way, against a comparison that is never true.
TEST_F(TaskEditorReducer, EqualityComparesEveryFieldButNotTheSharedKeysIdentity) {
  const State base(makeTask());
  struct Row {
    std::string name;
    std::function<void(State&)> change;
    bool equal;
  };
  const std::vector<Row> rows = {
      {"a copy", [](State&) {}, true},
      {"isDraft", [](State& s) { s.isDraft = true; }, false},
      {"urlString", [](State& s) { s.urlString = "h"; }, false},
      {"isHoveringDelete", [](State& s) { s.isHoveringDelete = true; }, false},
      {"selectedTagID", [](State& s) { s.selectedTagID = ""; }, false},
      {"isUploadingAttachment", [](State& s) { s.isUploadingAttachment = true; }, false},
      {"a preset list opened", [](State& s) { s.recurrenceSelectionState.emplace(); }, false},
      {"the task's title", [](State& s) { s.task.title = "Other"; }, false},
      {"a picker date", [](State& s) { s.selectedDate = s.selectedDate.addingTimeInterval(1); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new copy for every row keeps the changes from piling up, so a difference can come only
    // from the row's own field.
    State changed = base;
    row.change(changed);
    EXPECT_EQ(changed == base, row.equal);
  }
  // Two preset lists that differ only in their start date.
  State a = base;
  State b = base;
  // Both states hold a list here, so checking that one is present is not enough: the comparison
  // has to reach the start date inside it, none against now.
  a.recurrenceSelectionState = Vorna::RecurrenceSelectionFeature::State(std::nullopt, std::nullopt);
  b.recurrenceSelectionState = Vorna::RecurrenceSelectionFeature::State(std::nullopt, now);
  EXPECT_FALSE(a == b);
}

// The start's flag decides, not the clock part of its date. With a date-only start even an end at
// 16:00 gives no text. The end's own flag is left alone in all three rows, so it is the timed
// start that lets "16:00" appear in the last one.
TEST_F(TaskEditorReducer, ANewStateShowsTimesOnlyForAStartThatCarriesOne) {
  struct Row {
    std::string name;
    std::optional<Date> start;
    bool startIncludesTime;
    std::optional<Date> end;
    std::string startText;
    std::string endText;
  };
  const Row rows[] = {
      {"date-only start with an end", berlinTime(2025, 3, 29), false, berlinTime(2025, 3, 29, 16), "", ""},
      {"timed start without an end", berlinTime(2025, 3, 29, 9, 5), true, std::nullopt, "09:05", ""},
      {"timed start and end", berlinTime(2025, 3, 29, 9, 5), true, berlinTime(2025, 3, 29, 16), "09:05", "16:00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TaskDo task = makeTask();
    task.startDate = row.start;
    task.startDateIncludesTime = row.startIncludesTime;
    task.endDate = row.end;
    // A reminder is present in each row, so the empty reminder text below is a real result and not
    // just the lack of one.
    task.reminder = berlinTime(2025, 3, 29, 8);
    const State state(task);
    EXPECT_EQ(state.startTimeString, row.startText);
    EXPECT_EQ(state.endTimeString, row.endText);
    EXPECT_EQ(state.reminderString, "");  // filled once the view asks
    // The picker begins at the current time, not at the task's start.
    EXPECT_EQ(state.selectedDate, now);
    EXPECT_EQ(state.id, "T1");
  }
}

// Focus names the open picker and holds one value, so opening one picker replaces another.
// Deadline, start date, start time and reminder close on a second tap; end time and the project
// picker stay open.
TEST_F(TaskEditorReducer, PickerButtonsOpenAndCloseOnePickerAtATime) {
  using Maybe = std::optional<FieldType>;
  struct Row {
    std::string name;
    Maybe from;
    F::Action action;
    Maybe to;
  };
  const std::vector<Row> rows = {
      {"deadline opens", std::nullopt, F::DeadlineButtonTapped{}, FieldType::deadline},
      {"deadline closes itself", FieldType::deadline, F::DeadlineButtonTapped{}, std::nullopt},
      {"deadline replaces the reminder", FieldType::reminder, F::DeadlineButtonTapped{}, FieldType::deadline},
      {"start time closes itself", FieldType::startTime, F::StartTimeButtonTapped{}, std::nullopt},
      {"reminder opens over the title", FieldType::title, F::ReminderButtonTapped{}, FieldType::reminder},
      {"reminder closes itself", FieldType::reminder, F::ReminderButtonTapped{}, std::nullopt},
      {"end time stays open", FieldType::endTime, F::EndTimeButtonTapped{}, FieldType::endTime},
      {"end time opens", FieldType::deadline, F::EndTimeButtonTapped{}, FieldType::endTime},
      {"repeat opens", std::nullopt, F::RecurrenceButtonTapped{}, FieldType::recurrence},
      {"project picker", FieldType::projectSelection, F::ProjectFieldPressed{}, FieldType::projectSelection},
      {"close selectors", FieldType::startTime, F::CloseSelectors{}, std::nullopt},
      {"set focus", std::nullopt, F::SetFocusedField{FieldType::title}, FieldType::title},
      {"start date closes itself", FieldType::startDate, F::StartDateButtonTapped{}, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setFocus(row.from);
    TaskDo task = makeTask();
    // The repeat row expects this date to be passed on to the preset list.
    task.startDate = berlinTime(2025, 4, 2);
    auto store = editor(task);
    store.send(row.action, [&](State& s) {
      s.focusedField.set(row.to);
      // When the focus does not move, nothing else may either: a second tap on end time leaves its
      // picker date and showTimePicker as they were.
      if (row.to == row.from) return;
      // What comes with the focus depends on the picker. The deadline picker starts at now and not
      // at the task's 2 April, reminder and end time both turn on the time picker, and end time
      // also gets a date of its own.
      if (row.to == FieldType::deadline) s.selectedDate = now;
      if (row.to == FieldType::reminder) s.showTimePicker = true;
      if (row.to == FieldType::endTime) {
        s.endTimePickerDate = now;
        s.showTimePicker = true;
      }
      if (row.to == FieldType::recurrence) {
        s.recurrenceSelectionState = Vorna::RecurrenceSelectionFeature::State(std::nullopt, task.startDate);
        s.showRecurrencePicker = true;
      }
    });
  }
}

// Opening the picker writes now into a task without a start. A start of 20 March, nine days back,
// is not pulled up to today, although the picker itself shows now.
TEST_F(TaskEditorReducer, TheStartDateButtonFillsAMissingStartAndKeepsAPastOne) {
  {
    TaskDo task = makeTask();
    auto store = editor(task);
    store.send(F::StartDateButtonTapped{}, [&](State& s) {
      s.focusedField.set(FieldType::startDate);
      s.selectedDate = now;
      s.task.startDate = now;
    });
  }
  {
    // The first block left the shared focus on the start date. Without this reset the same button
    // would close the picker instead of opening it.
    setFocus(std::nullopt);
    TaskDo task = makeTask();
    task.startDate = berlinTime(2025, 3, 20);
    auto store = editor(task);
    store.send(F::StartDateButtonTapped{}, [&](State& s) {
      s.focusedField.set(FieldType::startDate);
      s.selectedDate = now;
    });
  }
}

// A tap turns the task's rule into the preset that stands for it: every week on Monday becomes
// "weekly". The task's start date goes along, because presets are built from it.
TEST_F(TaskEditorReducer, TheRepeatButtonBuildsThePresetListFromTheTasksRule) {
  TaskDo task = makeTask();
  task.recurrence = Recurrence(Recurrence::Frequency::weekly, 1, {ZelCore::Weekday::monday});
  task.startDate = berlinTime(2025, 3, 31);
  auto store = editor(task);
  store.send(F::RecurrenceButtonTapped{}, [&](State& s) {
    s.focusedField.set(FieldType::recurrence);
    s.recurrenceSelectionState = Vorna::RecurrenceSelectionFeature::State("weekly", task.startDate);
    s.showRecurrencePicker = true;
  });
  // The second tap drops the list together with the focus, so the next opening builds it afresh
  // from the task's rule at that time.
  store.send(F::RecurrenceButtonTapped{}, [&](State& s) {
    s.focusedField.set(std::nullopt);
    s.recurrenceSelectionState.reset();
  });
}

// The pick goes to the field the action names or, when it names none, to the focused one. If
// neither is a date field, the pick is ignored. Dates move by calendar day and keep their
// wall-clock time, which matters here because the new day is an hour short.
TEST_F(TaskEditorReducer, DatePicksCarryTimesOntoTheNewDayAcrossTheSpringForward) {
  const Date sunday = berlinTime(2025, 3, 30, 0);  // the 23-hour day
  struct Row {
    std::string name;
    std::optional<FieldType> focus;
    std::optional<FieldType> field;
    // Shapes the task before the editor opens, so the editor's texts already match it when the
    // pick arrives.
    std::function<void(TaskDo&)> prepare;
    std::function<void(State&)> expect;  // empty: nothing changes, nothing starts
  };
  const std::vector<Row> rows = {
      {"a timed start keeps its time", FieldType::startDate, std::nullopt,
       [](TaskDo& t) {
         t.startDate = berlinTime(2025, 3, 29, 14, 30);
         t.startDateIncludesTime = true;
       },
       [](State& s) {
         // From 14:30 on the 29th to 14:30 on the 30th only 23 hours pass. Adding 24 hours would
         // give 15:30.
         s.task.startDate = berlinTime(2025, 3, 30, 14, 30);
         s.startTimeString = "14:30";
         s.focusedField.set(std::nullopt);
       }},
      {"a date-only start takes the picked date itself", FieldType::startDate, std::nullopt,
       [](TaskDo& t) { t.startDate = berlinTime(2025, 3, 29, 0); },
       [&](State& s) {
         // The start text is not expected to change: this start carries no time, so the text stays
         // empty.
         s.task.startDate = sunday;
         s.focusedField.set(std::nullopt);
       }},
      {"reminder and end move with the day", std::nullopt, FieldType::startDate,
       [](TaskDo& t) {
         t.startDate = berlinTime(2025, 3, 29, 0);
         t.reminder = berlinTime(2025, 3, 29, 8, 15);
         t.endDate = berlinTime(2025, 3, 29, 16);
       },
       [&](State& s) {
         s.task.startDate = sunday;
         s.task.reminder = berlinTime(2025, 3, 30, 8, 15);
         s.task.endDate = berlinTime(2025, 3, 30, 16);
         // The end gets its time flag and its text although the start is date-only. Its 16:00 is
         // kept on the new day.
         s.task.endDateIncludesTime = true;
         s.endTimeString = "16:00";
       }},
      {"the deadline leaves the rest and closes the picker", FieldType::deadline, std::nullopt,
       [](TaskDo& t) { t.reminder = berlinTime(2025, 3, 29, 8, 15); },
       [&](State& s) {
         // The reminder stays at 08:15 on the 29th: it follows the start day, not the deadline.
         s.task.deadline = sunday;
         s.focusedField.set(std::nullopt);
       }},
      {"no field while the title has focus", FieldType::title, std::nullopt, [](TaskDo&) {}, {}},
      {"no field and no focus", std::nullopt, std::nullopt, [](TaskDo&) {}, {}},
      {"the reminder is no date field", std::nullopt, FieldType::reminder, [](TaskDo&) {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setFocus(row.focus);
    TaskDo task = makeTask();
    row.prepare(task);
    auto store = editor(task);
    store.send(F::DateSelected{sunday, row.field}, row.expect);
  }
}

// For start and end only the clock part of the pick counts, and the day comes from the task's
// start. The reminder takes the picked date whole.
TEST_F(TaskEditorReducer, TimePicksFollowTheFocusedField) {
  // A day far from the task's own, so a result that kept the picked day would stand out at once.
  const Date picked = berlinTime(2025, 1, 1, 7, 45);
  struct Row {
    std::string name;
    std::optional<FieldType> focus;
    bool hasStart;
    bool preview;
    std::function<void(State&)> expect;
  };
  const std::vector<Row> rows = {
      {"reminder", FieldType::reminder, true, false,
       [&](State& s) {
         // The reminder really lands on 1 January, since no day is taken from the start.
         s.task.reminder = picked;
         s.reminderString = "07:45";
         // Picking a reminder closes its picker; start and end picks leave theirs open.
         s.focusedField.set(std::nullopt);
       }},
      {"start time on the start's day, after the spring forward", FieldType::startTime, true, false,
       [](State& s) {
         // 07:45 is set as a clock time on 30 March. Adding 7 hours 45 minutes to that day's
         // midnight would give 08:45, because the clocks jump ahead in between.
         s.task.startDate = berlinTime(2025, 3, 30, 7, 45);
         s.task.startDateIncludesTime = true;
         s.startTimeString = "07:45";
       }},
      {"end time takes the start's day, not the old end's", FieldType::endTime, true, false,
       [](State& s) {
         s.task.endDate = berlinTime(2025, 3, 30, 7, 45);
         s.task.endDateIncludesTime = true;
         s.endTimeString = "07:45";
       }},
      {"end time without a start", FieldType::endTime, false, false, {}},
      {"no focus", std::nullopt, true, false, {}},
      {"preview of the start time", FieldType::startTime, true, true,
       [](State& s) {
         s.task.startDate = berlinTime(2025, 3, 30, 7, 45);
         s.task.startDateIncludesTime = true;
         s.startTimeString = "07:45";
       }},
      {"preview of the end time", FieldType::endTime, true, true,
       [](State& s) {
         s.task.endDate = berlinTime(2025, 3, 30, 7, 45);
         s.task.endDateIncludesTime = true;
         s.endTimeString = "07:45";
       }},
      {"no preview of the reminder", FieldType::reminder, true, true, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setFocus(row.focus);
    TaskDo task = makeTask();
    if (row.hasStart) task.startDate = berlinTime(2025, 3, 30, 0);
    // The old end lies on 2 April so that the day shows where it came from: the new end must be on
    // 30 March. Without a start there is no day to use, and the end pick is ignored.
    task.endDate = berlinTime(2025, 4, 2, 18);
    auto store = editor(task);
    // A preview sets start and end just as a final pick does, but leaves the reminder alone.
    if (row.preview) {
      store.send(F::PreviewTimeSelected{picked}, row.expect);
    } else {
      store.send(F::TimeSelected{picked}, row.expect);
    }
  }
}

// Typing changes the text alone. The check that follows reads it, rewrites it as two-digit hours
// and minutes, and puts the time on the start's day.
TEST_F(TaskEditorReducer, ATypedStartTimeIsNormalisedAndAppliedToTheStartDay) {
  struct Row {
    std::string name;
    std::string typed;
    bool hasStart;
    std::string shown;
    std::optional<Date> start;  // the new start, when the text applied
  };
  const Row rows[] = {
      {"an hour on the spring-forward day", "9", true, "09:00", berlinTime(2025, 3, 30, 9)},
      {"a clock time", "14:30", true, "14:30", berlinTime(2025, 3, 30, 14, 30)},
      {"a skipped wall time becomes the first time after the gap", "2:30", true, "02:30", berlinTime(2025, 3, 30, 3)},
      {"unreadable", "14h30", true, "Invalid", std::nullopt},
      {"no start date: only the text", "7", false, "07:00", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TaskDo task = makeTask();
    if (row.hasStart) task.startDate = berlinTime(2025, 3, 30, 0);
    auto store = editor(task);
    store.send(F::Binding::set<&State::startTimeString>(row.typed), [&](State& s) { s.startTimeString = row.typed; });
    store.send(F::CheckStartTimeString{}, [&](State& s) {
      // The text and the start can differ. On 30 March the clocks jump from 02:00 to 03:00, so
      // "2:30" is shown as "02:30" while the start becomes 03:00.
      s.startTimeString = row.shown;
      // Text that cannot be read leaves the task as it was. Without a start there is no day to
      // apply it to, yet the text is still tidied, from "7" to "07:00".
      if (row.start) {
        s.task.startDate = row.start;
        s.task.startDateIncludesTime = true;
      }
    });
  }
}

// Two actions set both ends at once. TimesSelected also writes the two time texts; UpdateTaskTimes
// changes the task alone.
TEST_F(TaskEditorReducer, SettingStartAndEndTogether) {
  const Date start = berlinTime(2025, 3, 30, 9);
  const Date end = berlinTime(2025, 3, 30, 11);
  {
    auto store = editor(makeTask());
    store.send(F::TimesSelected{start, end}, [&](State& s) {
      s.task.startDate = start;
      s.task.startDateIncludesTime = true;
      s.startTimeString = "09:00";
      s.task.endDate = end;
      s.task.endDateIncludesTime = true;
      s.endTimeString = "11:00";
    });
  }
  // The reminder keeps its lead: set 15 minutes before the old start, it stays 15 minutes early.
  TaskDo task = makeTask();
  task.startDate = berlinTime(2025, 3, 29, 14);
  task.reminder = berlinTime(2025, 3, 29, 13, 45);
  auto store = editor(task);
  // The texts are absent from this expectation: the editor leaves them as they were until
  // something asks for a refresh.
  store.send(F::UpdateTaskTimes{start, end}, [&](State& s) {
    s.task.startDate = start;
    s.task.endDate = end;
    s.task.startDateIncludesTime = true;
    s.task.endDateIncludesTime = true;
    s.task.reminder = berlinTime(2025, 3, 30, 8, 45);
  });
}

// The texts are derived from the task on request. Start and end need their time flag for that,
// while a reminder has none and is shown whenever it is set.
TEST_F(TaskEditorReducer, TimeTextsRefreshFromTheTask) {
  TaskDo task = makeTask();
  // The date has 09:05 in it but the flag stays off, so asking for the start text has no effect.
  task.startDate = berlinTime(2025, 3, 29, 9, 5);
  task.reminder = berlinTime(2025, 3, 29, 8, 50);
  auto store = editor(task);
  store.send(F::UpdateReminderString{}, [](State& s) { s.reminderString = "08:50"; });
  store.send(F::UpdateStartTimeString{});  // the start carries no time
  // Turns the flag on without giving the task an end, which makes the fallback to the current time
  // visible in the next step.
  store.send(F::Binding::set<&State::task, &TaskDo::endDateIncludesTime>(true),
             [](State& s) { s.task.endDateIncludesTime = true; });
  store.send(F::UpdateEndTimeString{}, [](State& s) { s.endTimeString = "10:00"; });  // now, for a missing end
}

// For the task already open, a copy is turned away if its stamp is older than the editor's. A copy
// under another id replaces both the id and the task.
TEST_F(TaskEditorReducer, UpdateEditorIgnoresAnOlderCopyAndRefreshesTheTexts) {
  TaskDo task = makeTask();
  task.updatedAt = now;
  auto store = editor(task);
  TaskDo older = task;
  older.title = "Old";
  older.updatedAt = now.addingTimeInterval(-1);
  // One second older is enough to be ignored: neither the title nor any text changes, and no
  // follow-up action is sent.
  store.send(F::UpdateEditor{"T1", older});

  TaskDo newer = task;
  newer.title = "New";
  newer.startDate = berlinTime(2025, 3, 29, 9, 30);
  newer.startDateIncludesTime = true;
  // In spite of its name this copy has the same stamp as the editor's task, so the test also fixes
  // that equal stamps are accepted.
  store.send(F::UpdateEditor{"T1", newer}, [&](State& s) { s.task = newer; });
  // Each accepted copy is followed by three text refreshes, in the order start, end, reminder. All
  // three have to be received, even those that change nothing.
  store.receive(F::UpdateStartTimeString{}, [](State& s) { s.startTimeString = "09:30"; });
  store.receive(F::UpdateEndTimeString{});
  store.receive(F::UpdateReminderString{});

  TaskDo other = makeTask("T2");
  store.send(F::UpdateEditor{"T2", other}, [&](State& s) {
    s.id = "T2";
    s.task = other;
  });
  // Switching to another task sends the same three refreshes as a newer copy of the same one.
  store.receive(F::UpdateStartTimeString{});
  store.receive(F::UpdateEndTimeString{});
  store.receive(F::UpdateReminderString{});
}

// "Custom..." is only marked as selected and leaves the task and the picker alone. A real preset
// sets the rule and closes the picker.
TEST_F(TaskEditorReducer, PresetsSetARuleAndCustomChangesNothing) {
  TaskDo task = makeTask();
  task.startDate = berlinTime(2025, 3, 12);  // a Wednesday
  auto store = editor(task);
  store.send(F::RecurrenceButtonTapped{}, [&](State& s) {
    s.focusedField.set(FieldType::recurrence);
    s.recurrenceSelectionState = Vorna::RecurrenceSelectionFeature::State(std::nullopt, task.startDate);
    s.showRecurrencePicker = true;
  });
  store.send(F::RecurrenceSelectionAction{Vorna::RecurrenceSelectionFeature::IntervalButtonTapped{"Custom..."}},
             [](State& s) { s.recurrenceSelectionState->selectedInterval = "Custom..."; });
  // The preset list keeps a state of its own inside the editor's, so one wrapped action changes
  // both: the selection in the list and the rule in the task.
  store.send(F::RecurrenceSelectionAction{Vorna::RecurrenceSelectionFeature::IntervalButtonTapped{"Weekly"}},
             [](State& s) {
               s.recurrenceSelectionState->selectedInterval = "Weekly";
               s.showRecurrencePicker = false;
               s.task.isRepeating = true;
               s.task.recurrence = Recurrence(Recurrence::Frequency::weekly, 1, {ZelCore::Weekday::wednesday});
               // The start date gives the rule its weekday and is removed afterwards. Clearing it
               // first would lose the Wednesday.
               s.task.startDate.reset();
               s.task.startDateIncludesTime = false;
             });
}

// The first action of each pair changes nothing itself. It works out what is wanted and sends the
// action that the matching button would send, so the rule is set or removed in one place.
TEST_F(TaskEditorReducer, QuickRulesAndClearingGoThroughTheirFollowUpActions) {
  TaskDo task = makeTask();
  task.reminderIsAlarm = true;
  task.reminder = berlinTime(2025, 3, 29, 12);
  auto store = editor(task);
  // The task has no start, so the weekday comes from the current date, Saturday 29 March.
  const Recurrence weekly(Recurrence::Frequency::weekly, 1, {ZelCore::Weekday::saturday});  // today
  store.send(F::QuickRecurrenceSelected{Recurrence::Frequency::weekly});
  store.receive(F::SaveRepeatButtonTapped{weekly}, [&](State& s) {
    s.task.isRepeating = true;
    s.task.recurrence = weekly;
    s.task.reminderIsAlarm = false;  // the reminder itself stays in the editor
  });
  store.send(F::ClearRecurrenceSelected{});
  // Clearing the rule does not turn the alarm flag back on; it stays off after the rule has
  // switched it off.
  store.receive(F::ClearRepeatButtonTapped{}, [](State& s) {
    s.task.isRepeating = false;
    s.task.recurrence.reset();
  });
}

// Each block opens its own editor on the same full task. Clearing the start takes the end and the
// reminder with it, while clearing the time keeps the start day, the reminder and the deadline.
TEST_F(TaskEditorReducer, ClearingDatesAndTimes) {
  TaskDo task = makeTask();
  task.startDate = berlinTime(2025, 3, 29, 9);
  task.startDateIncludesTime = true;
  task.endDate = berlinTime(2025, 3, 29, 10);
  task.endDateIncludesTime = true;
  task.reminder = berlinTime(2025, 3, 29, 8);
  task.deadline = berlinTime(2025, 4, 1);
  {
    auto store = editor(task);
    // A new editor has no reminder text yet. Filling it first is what makes it possible to see
    // that the text outlives the reminder.
    store.send(F::UpdateReminderString{}, [](State& s) { s.reminderString = "08:00"; });
    store.send(F::ClearStartDateButtonTapped{}, [](State& s) {
      s.startTimeString.clear();
      s.task.startDate.reset();
      s.task.startDateIncludesTime = false;
      s.task.endDate.reset();
      s.task.endDateIncludesTime = false;
      s.task.reminder.reset();  // the end and reminder texts stay as they were
    });
  }
  {
    auto store = editor(task);
    store.send(F::ClearTimeButtonTapped{}, [](State& s) {
      // The start keeps its date and loses only its flag and text, but the end is removed
      // altogether.
      s.task.startDateIncludesTime = false;
      s.startTimeString.clear();
      s.task.endDateIncludesTime = false;
      s.endTimeString.clear();
      s.task.endDate.reset();
    });
    // Deadline and reminder outlasted the cleared time, and each of these actions removes its own
    // field and nothing more.
    store.send(F::ClearDeadlineButtonTapped{}, [](State& s) { s.task.deadline.reset(); });
    store.send(F::ClearReminderButtonTapped{}, [](State& s) { s.task.reminder.reset(); });
  }
}

// The field is emptied whether the link is taken or refused. A refused text adds no attachment and
// leaves a warning instead.
TEST_F(TaskEditorReducer, LinksAreCheckedAndTheFieldEmptiedEveryTime) {
  struct Row {
    std::string text;
    std::optional<std::string> name;  // none: refused
  };
  // The schemes http and https pass in any letter case; ftp, mailto and a missing scheme do not.
  // The name is the host as typed, without user or port, and a text with no host is named after
  // itself. A space in the host leads to refusal.
  const Row rows[] = {
      {"https://example.com/a?b=1", "example.com"},
      {"HTTPS://Example.com", "Example.com"},
      {"http://user@host.org:8080/x", "host.org"},
      {"https:notes", "https:notes"},
      {"ftp://example.com", std::nullopt},
      {"mailto:ana@example.com", std::nullopt},
      {"example.com", std::nullopt},
      {"", std::nullopt},
      {"https://exa mple.com", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto store = editor(makeTask());
    store.send(F::Binding::set<&State::urlString>(row.text), [&](State& s) { s.urlString = row.text; });
    store.send(F::AddAttachmentLink{row.text}, [&](State& s) {
      s.urlString.clear();
      if (!row.name) return;
      ZelCore::Attachment link;
      link.id = "00000000-0000-0000-0000-000000000000";
      link.kind = ZelCore::AttachmentKind::link;
      link.name = *row.name;
      // The address is kept exactly as typed, capitals included; only the name is derived from it.
      link.url = row.text;
      link.createdAt = now;
      s.task.attachments.push_back(link);
    });
    const auto warning = Platform::Shared(Vorna::SharedKeys::warning).value();
    EXPECT_EQ(warning.has_value(), !row.name);
    // The warning is shared, so one left behind would fail a later accepted row or hide a refusal
    // that gave no warning.
    Platform::Shared(Vorna::SharedKeys::warning).set(std::nullopt);
  }
}

// Title and notes enter the shared list while the action is handled, so the list can be read right
// after the send without running the loop.
TEST_F(TaskEditorReducer, TitleAndNotesGoIntoAllTasksAtOnce) {
  TaskDo task = makeTask();
  auto store = editor(task);
  store.send(F::UpdateTask{"Milk", std::nullopt, true}, [&](State& s) {
    s.task.title = "Milk";
    s.task.reminder.reset();
    // The stamp is set before the task goes into the list. The listed copy is then as new as the
    // editor's own and would not be turned away as older.
    s.task.updatedAt = now;
    s.allTasks.upsert(s.task);
  });
  const auto cached = Platform::Shared(Vorna::SharedKeys::allTasks).value().find("T1");
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->title, "Milk");
  EXPECT_EQ(cached->updatedAt, now);
  // No stamp appears here because the clock has not moved since the title was saved: the notes get
  // the same `now`.
  store.send(F::SaveTaskNotes{"2 litres"}, [&](State& s) {
    s.task.notes = "2 litres";
    s.allTasks.upsert(s.task);
  });
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::allTasks).value().find("T1")->notes, "2 litres");
  store.send(F::ClearTitleButtonTapped{}, [](State& s) { s.task.title.clear(); });
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::allTasks).value().find("T1")->title, "Milk");  // not stored
}

// Notes that would make the task too large for one cloud record are refused before anything is
// saved, with a message; notes just under the limit are saved.
TEST_F(TaskEditorReducer, NotesTooLargeForOneCloudRecordAreRefusedWithAMessage) {
  // Seeded so that a refusal can be checked against the stored task and not only in the editor.
  seed(makeTask());
  auto store = editor(makeTask());
  // 800,000 characters are over the limit and the 600,000 below are under it; the exact limit is
  // not fixed here. No expected change is given, so the editor must not keep the refused notes
  // either.
  store.send(F::SaveTaskNotes{std::string(800'000, 'n')});
  loop.runUntilIdle();
  const auto warning = Platform::Shared(Vorna::SharedKeys::warning).value();
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->title, "Notes too long to save");
  EXPECT_EQ(stored("T1")->notes, makeTask().notes);
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::allTasks).value().find("T1")->notes, makeTask().notes);
  // Cleared so that the check after the second save can see only a warning raised by that save.
  Platform::Shared(Vorna::SharedKeys::warning).set(std::nullopt);

  const std::string fits(600'000, 'n');
  store.send(F::SaveTaskNotes{fits}, [&](State& s) {
    s.task.notes = fits;
    s.task.updatedAt = now;
    s.allTasks.upsert(s.task);
  });
  loop.runUntilIdle();
  EXPECT_FALSE(Platform::Shared(Vorna::SharedKeys::warning).value());
  EXPECT_EQ(stored("T1")->notes, fits);
}

// The selection is dropped as soon as the button is tapped, while the closing action comes back
// later, once the store is done.
TEST_F(TaskEditorReducer, DeletingClosesTheEditorAfterTheStoreDeleted) {
  seed(makeTask());
  Platform::Shared(Vorna::SharedKeys::selectedTask).set("T1");
  auto store = editor(makeTask());
  store.send(F::DeleteButtonTapped{}, [](State& s) { s.selectedTask.set(std::nullopt); });
  // The store filed the task under "deleted" and published it before the editor closed.
  store.receive(F::CloseEditorAndUpdateProject{}, [](State& s) {
    // The expected list is copied from the shared one, so this step checks that nothing else in
    // the state changes. Where the task went is checked below.
    s.allTasks.set(Platform::Shared(Vorna::SharedKeys::allTasks).value());
  });
  // Deleting is a move: the task is still stored, under the project "deleted".
  EXPECT_EQ(stored("T1")->projectID, "deleted");
}

}  // namespace
