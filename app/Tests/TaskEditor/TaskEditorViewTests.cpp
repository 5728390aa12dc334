/*
 * Shows the task editor's form in a window and checks its sections, the actions it sends, its
 * attachment menu and its repeat sheet. A test of the form makes a TestStore with editor, gives
 * its store to a FormStage and calls receiveAppearance to take in what the form sends on first
 * showing; its own steps come after that. Handlers and button actions are called directly instead
 * of through mouse or keyboard events. The results are read from the widgets, from the actions
 * received, from the database and from shared values such as the warning.
 */
#include <gmock/gmock.h>

#include <set>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPainter>
#include <QVBoxLayout>

#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/MacRecurrenceSheet.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/TaskEditor/TaskEditorAttachmentMenu.hpp"
#include "app/Sources/TaskEditor/TaskEditorDateSection.hpp"
#include "app/Sources/TaskEditor/TaskEditorScheduleButtons.hpp"
#include "app/Sources/TaskEditor/TaskEditorView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestSupport.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"

namespace Vorna::Testing {
namespace {

using Frequency = ZelCore::Recurrence::Frequency;
using ZelCore::Recurrence;
using ZelCore::TaskDo;

// The form in a window on the tray's background, as the tray pads it.
struct FormStage {
  // Owns the layout and the form through Qt's parent links, so `form` is a plain pointer that is
  // valid as long as the stage.
  QWidget window;
  TaskEditorView* form = nullptr;

  explicit FormStage(Platform::Store<TaskEditorFeature> store, ZelCore::Appearance appearance = ZelCore::Appearance::light,
                     QSize size = {380, 620}) {
    // Set before the form is created, so that the form starts out in the wanted appearance.
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 12, 12, 12);
    form = new TaskEditorView({.store = std::move(store)}, &window);
    layout->addWidget(form);
    // Takes up the spare height, which keeps the form at the top of the window.
    layout->addStretch();
    harness().show(window, size);
    harness().settle();
  }
};

struct TaskEditorViewTest : TaskEditorTest {
  TaskEditorViewTest() { loadEnglishStrings(); }

  // What a form sends when it is first shown for a task with a title.
  static void receiveAppearance(Platform::TestStore<F>& store, bool untitled = false,
                                std::optional<std::string> reminderText = std::nullopt) {
    // The two time strings are expected to leave the state as it was. The reminder text changes
    // only for a task that has a reminder, and its test passes the expected text.
    store.receiveFromView(F::UpdateStartTimeString{});
    store.receiveFromView(F::UpdateEndTimeString{});
    store.receiveFromView(F::UpdateReminderString{}, [&](State& s) {
      if (reminderText) s.reminderString = *reminderText;
    });
    // Comes after the three string updates, and only when the title is empty.
    if (untitled) store.receiveFromView(F::SetFocusedField{FieldType::title}, [](State& s) { s.focusedField.set(FieldType::title); });
  }
  // One hour long, on the day the fixture's clock is pinned to. The time row test relies on that
  // duration.
  TaskDo timedTask() const {
    TaskDo task = makeTask();
    task.startDate = berlinTime(2025, 3, 29, 9);
    task.endDate = berlinTime(2025, 3, 29, 10);
    task.startDateIncludesTime = task.endDateIncludesTime = true;
    return task;
  }
};

TEST_F(TaskEditorViewTest, APlainAndARepeatingTaskShowTheirSections) {
  {
    // Each case has its own block, so the first window and store are gone before the second form
    // is built. Within a block the stage is declared after the store and therefore goes before it.
    TaskDo plain = makeTask();
    // An ID that no project has, to reach the fallback checked below.
    plain.projectID = "nowhere";
    auto store = editor(plain);
    FormStage stage(store.store());
    receiveAppearance(store);
    auto& form = *stage.form;
    EXPECT_TRUE(form.showsDateSection());
    EXPECT_FALSE(form.dateSection()->showsAllDayRow());  // no start date yet
    EXPECT_FALSE(form.dateSection()->showsTimeRow());
    EXPECT_EQ(form.dateSection()->dateButton()->button().props().buttonStyle, IconButtonStyle::idle);
    EXPECT_FALSE(form.scheduleButtons()->showsReminder());
    EXPECT_TRUE(form.scheduleButtons()->showsDeadline());
    EXPECT_EQ(form.scheduleButtons()->repeatButton()->button().props().title.key, "Repeat");
    // A project that is not known shows the fallback.
    const auto& project = form.projectButton()->button().props();
    EXPECT_EQ(project.icon, "folder");
    ASSERT_TRUE(project.text.has_value());
    EXPECT_EQ(project.text->key, "Error");
    EXPECT_EQ(form.attachmentsButton()->button().props().buttonStyle, IconButtonStyle::idle);
    EXPECT_FALSE(form.showsUploadRow());
    EXPECT_EQ(form.titleField()->text(), plain.title);
  }
  {
    TaskDo repeating = makeTask();
    repeating.isRepeating = true;
    repeating.recurrence = Recurrence(Frequency::weekly, 1, {ZelCore::Weekday::saturday});
    auto store = editor(repeating);
    FormStage stage(store.store());
    receiveAppearance(store);
    auto& form = *stage.form;
    // A repeating task trades the date section and the deadline for the reminder, the reverse of
    // the plain task above.
    EXPECT_FALSE(form.showsDateSection());
    EXPECT_TRUE(form.scheduleButtons()->showsReminder());  // even without a start date
    EXPECT_FALSE(form.scheduleButtons()->showsDeadline());
    const auto& repeat = form.scheduleButtons()->repeatButton()->button().props();
    EXPECT_EQ(repeat.title.key, "Every week");
    EXPECT_EQ(repeat.buttonStyle, IconButtonStyle::active);
    EXPECT_EQ(repeat.buttonLayout, IconButtonLayout::iconText);
  }
}

TEST_F(TaskEditorViewTest, AnUntitledTaskTakesTheFocusAndTheCloseButtonClosesTheEditor) {
  TaskDo untitled = makeTask();
  untitled.title.clear();
  // Stands for an open editor. Without a value here the last check would pass even if the close
  // button did nothing.
  Platform::Shared(SharedKeys::selectedTask).set(untitled.id);
  auto store = editor(untitled);
  FormStage stage(store.store());
  // The flag makes this expect the form's request for the title focus as well. After settle the
  // keyboard focus itself must have followed, not just the state.
  receiveAppearance(store, true);
  harness().settle();
  EXPECT_EQ(stage.form->keyboardFocus(), FieldType::title);
  EXPECT_EQ(stage.form->closeButton()->props().shortcut, QKeySequence(Qt::Key_Escape));
  stage.form->closeButton()->props().action();
  // The close button writes the key itself; the next action sees it.
  store.send(F::DeleteButtonHovered{false}, [](State& s) { s.selectedTask.set(std::nullopt); });
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedTask).value(), std::nullopt);
}

TEST_F(TaskEditorViewTest, TimeRowsKeepTheDurationAndRefuseAnEarlyEnd) {
  const TaskDo task = timedTask();
  auto store = editor(task);
  FormStage stage(store.store());
  receiveAppearance(store);
  auto& dates = *stage.form->dateSection();
  EXPECT_TRUE(dates.showsAllDayRow());
  EXPECT_TRUE(dates.showsTimeRow());
  EXPECT_FALSE(dates.allDaySwitch()->isOn());
  ASSERT_TRUE(dates.startTimeButton()->button().props().text.has_value());
  EXPECT_EQ(dates.startTimeButton()->button().props().text->key, "09:00");
  EXPECT_EQ(dates.endTimeButton()->button().props().text->key, "10:00");

  // No receiveFromView follows these two calls or the refused one below, since none of them may
  // send an action.
  dates.startTimeSelected(berlinTime(2025, 3, 29, 9));  // the same start: nothing
  dates.endTimeSelected(berlinTime(2025, 3, 29, 10));   // the end it has: nothing
  Platform::Shared warning{SharedKeys::warning};
  dates.endTimeSelected(berlinTime(2025, 3, 29, 9));  // equal to the start: refused
  ASSERT_TRUE(warning.value().has_value());
  EXPECT_EQ(warning.value()->title, "End time must be after start time");
  EXPECT_EQ(warning.value()->type, WarningType::error);

  // Moving the start from 09:00 to 09:30 moves the end by the same half hour, from 10:00 to 10:30.
  // Both times arrive in one action, so the state never holds a new start with the old end.
  dates.startTimeSelected(berlinTime(2025, 3, 29, 9, 30));
  store.receiveFromView(F::UpdateTaskTimes{berlinTime(2025, 3, 29, 9, 30), berlinTime(2025, 3, 29, 10, 30)},
                        [&](State& s) {
                          s.task.startDate = berlinTime(2025, 3, 29, 9, 30);
                          s.task.endDate = berlinTime(2025, 3, 29, 10, 30);
                        });
  store.runUntilIdle();
  store.finish();
}

TEST_F(TaskEditorViewTest, TheAttachmentMenuSendsTheClipboardTextCapturedWhenItWasMade) {
  auto store = editor(makeTask());
  // Text that is no address is still handed over, untouched; the editor answers "Invalid link".
  QApplication::clipboard()->setText(" plan for Monday ");
  TaskEditorAttachmentMenu menu({.store = store.store()});
  // Changed after the menu exists: a menu that read the clipboard only when clicked would send
  // this address instead.
  QApplication::clipboard()->setText("https://example.org/changed-meanwhile");
  EXPECT_TRUE(menu.showsLinkRow());
  menu.linkRow()->props().action();
  store.receiveFromView(F::AddAttachmentLink{" plan for Monday "});
  ASSERT_TRUE(Platform::Shared(SharedKeys::warning).value().has_value());
  EXPECT_EQ(Platform::Shared(SharedKeys::warning).value()->title, "Invalid link");

  // With nothing on the clipboard there is no link to offer, so the row is left out.
  QApplication::clipboard()->clear();
  TaskEditorAttachmentMenu empty({.store = store.store()});
  EXPECT_FALSE(empty.showsLinkRow());

  // Import File hands the chosen path over; a cancelled choice sends nothing.
  std::optional<std::string> answer = "/tmp/plan.txt";
  // The chooser is static and would outlast this test, so the previous one is kept and put back.
  // This one opens no dialog: it calls `done` at once with whatever `answer` holds at that moment,
  // as it is captured by reference.
  const auto previous = TaskEditorAttachmentMenu::setFileChooser(
      [&](QWidget&, std::function<void(std::optional<std::string>)> done) { done(answer); });
  answer = std::nullopt;
  empty.fileRow()->props().action();
  TaskEditorAttachmentMenu::setFileChooser(previous);
  store.finish();
}

// The sheet opens on a fresh draft each time: the task's own rule, or a daily one; Cancel leaves the
// task as it was and Save sends the built rule, both closing the sheet.
TEST_F(TaskEditorViewTest, TheCustomRepeatSheetOpensOnAFreshDraftAndOnlySaveChangesTheTask) {
  TaskDo weekly = makeTask("T2");
  weekly.isRepeating = true;
  weekly.recurrence = Recurrence(Frequency::weekly, 2, {ZelCore::Weekday::saturday});
  {
    // Puts the rule into the database, so that Cancel can be checked against the stored task and
    // not just against the form.
    seed(weekly);
    auto store = editor(weekly);
    FormStage stage(store.store());
    receiveAppearance(store);
    stage.form->presentCustomRecurrenceSheet();
    harness().settle();
    ASSERT_TRUE(stage.form->isShowingCustomRecurrenceSheet());
    const auto& draft = stage.form->customRecurrenceSheet()->draft();
    EXPECT_EQ(draft.selectedFrequency, Frequency::weekly);
    EXPECT_EQ(draft.weeklyInterval, 2);
    EXPECT_EQ(draft.weeklyDays, std::set{ZelCore::Weekday::saturday});
    // The change is made on a copy and handed over as a whole draft. The interval goes from 2 to
    // 5, so a kept draft could be told from the task's own rule later on.
    stage.form->customRecurrenceSheet()->setDraft([&] {
      auto changed = draft;
      changed.weeklyInterval = 5;
      return changed;
    }());
    stage.form->customRecurrenceSheet()->cancel();
    harness().settle();
    EXPECT_FALSE(stage.form->isShowingCustomRecurrenceSheet());
    // Lets outstanding work finish before the read; a save sent by mistake would then show up in
    // the database.
    store.runUntilIdle();
    EXPECT_EQ(stored("T2")->recurrence, weekly.recurrence);
    // The cancelled edit does not come back.
    stage.form->presentCustomRecurrenceSheet();
    // Reading 2 and not 5 shows that the draft was built again from the task's rule.
    EXPECT_EQ(stage.form->customRecurrenceSheet()->draft().weeklyInterval, 2);
    stage.form->customRecurrenceSheet()->cancel();
    store.finish();
  }
  // This task has no rule, so the sheet falls back to every 1 day. Saving that draft untouched
  // must still make the task repeat.
  seed(makeTask());
  auto store = editor(makeTask());
  FormStage stage(store.store());
  receiveAppearance(store);
  stage.form->presentCustomRecurrenceSheet();
  harness().settle();
  auto* sheet = stage.form->customRecurrenceSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->draft().selectedFrequency, Frequency::daily);
  EXPECT_EQ(sheet->draft().dailyInterval, 1);
  // Taken before the save, because saving closes the sheet that holds the draft.
  const Recurrence rule = sheet->draft().recurrence();
  sheet->save();
  // The action carries only the rule; the editor has to turn on isRepeating along with it.
  store.receiveFromView(F::SaveRepeatButtonTapped{rule}, [&](State& s) {
    s.task.isRepeating = true;
    s.task.recurrence = rule;
  });
  harness().settle();
  EXPECT_FALSE(stage.form->isShowingCustomRecurrenceSheet());
  // The action changes the editor's state, and the write to the database follows in the loop. It
  // runs until idle here, before the stored rule is read.
  store.runUntilIdle();
  EXPECT_EQ(stored("T1")->recurrence, rule);
  // The save published the stored task.
  store.send(F::DeleteButtonHovered{false},
             [](State& s) { s.allTasks.set(Platform::Shared(SharedKeys::allTasks).value()); });
  store.finish();
}

TEST_F(TaskEditorViewTest, SnapshotsOfBothFormsInLightAndDark) {
  // A folder named in the environment wins, and an empty value counts as unset. Otherwise the
  // images go next to the test binary, and the variable stays set for the rest of the process.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/task-editor").toLocal8Bit());
  }
  TaskDo plain = timedTask();
  plain.title = "Prepare the quarterly review";
  plain.notes = "Slides, numbers and the open questions from last time.";
  // The source of the "08:45" that receiveAppearance expects below; the repeating task has no
  // reminder and expects no text.
  plain.reminder = berlinTime(2025, 3, 29, 8, 45);
  plain.deadline = berlinTime(2025, 3, 31, 12);
  TaskDo repeating = makeTask("T2");
  repeating.title = "Water the plants";
  repeating.isRepeating = true;
  repeating.recurrence = Recurrence(Frequency::weekly, 1, {ZelCore::Weekday::monday, ZelCore::Weekday::friday});
  Platform::Shared factor(ZelCore::fontFactor);
  // Two scales, two appearances and two tasks make eight images, each from a new store and window.
  for (const double scale : {1.0, 1.5}) {
    factor.set(scale);
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      for (const auto* task : {&plain, &repeating}) {
        auto store = editor(*task);
        // The window grows with the text: at 1.5, 380 by 640 becomes 570 by 960.
        FormStage stage(store.store(), appearance, {static_cast<int>(380 * scale), static_cast<int>(640 * scale)});
        receiveAppearance(store, false, task == &plain ? std::optional<std::string>("08:45") : std::nullopt);
        // For example "task-editor-plain-dark-1.5". Each combination needs its own name, or a
        // later image would take the place of an earlier one.
        const std::string name = std::string("task-editor-") + (task == &plain ? "plain-" : "repeating-") +
                                 (appearance == ZelCore::Appearance::light ? "light" : "dark") +
                                 (scale > 1 ? "-1.5" : "-1.0");
        // Checks only that the image was written; the pixels are not compared with anything.
        EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, name))) << name;
        store.finish();
      }
    }
  }
  // The factor is a shared value and the loop leaves it at 1.5, so it is set back for whatever
  // runs next in this process. The checks above are EXPECTs, which do not return early, so a
  // failed one still gets here.
  factor.set(1.0);
}

}  // namespace
}  // namespace Vorna::Testing
