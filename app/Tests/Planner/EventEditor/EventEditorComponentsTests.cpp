/*
 * Exercises the editor's type panel, auto-decline section and dates row, and its two sheets, as
 * live widgets. Data goes in through props and comes out through callbacks, which append to local
 * vectors; the tests compare those records with the expected order of calls. New state reaches a
 * widget by setProps, as it would from the feature. Most steps are followed by a settle of the
 * harness, so that layout, focus and sheets have caught up before the next check.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/AnimatedSwitch.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/RecurringEventDeletionView.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/EventEditor/EventAutoDeclineSection.hpp"
#include "app/Sources/Planner/EventEditor/EventDetailsRow.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorSheets.hpp"
#include "app/Sources/Planner/EventEditor/MacEventTypeSelectorContent.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using ZelCore::EventAutoDeclineMode;
using ZelCore::EventType;

// English strings are loaded before any widget is built, because one test looks for a localized
// sentence on screen. The layout is a child of the window and is destroyed with it.
struct EventEditorParts : ::testing::Test {
  QWidget window;
  EventEditorParts() {
    loadEnglishStrings();
    new QVBoxLayout(&window);
  }
  // Adding the widget to the layout makes the window its parent and owner, which is why the
  // unique_ptr gives it up. The reference is taken first, since the pointer is null after release,
  // and it stays valid as long as the window does.
  template <class W>
  W& place(std::unique_ptr<W> widget) {
    W& out = *widget;
    window.layout()->addWidget(widget.release());
    harness().show(window, {460, 360});
    return out;
  }
  // Sends the key to whichever widget has the focus, not to a named one. A sheet therefore has to
  // be open and settled first, or the key would go elsewhere.
  static void press(int key) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    harness().settle();
  }
};

TEST_F(EventEditorParts, TheTypePanelOffersStatusTypesOnlyWhereSupportedAndMarksTheCurrentOne) {
  struct Row {
    const char* name;
    EventType selected;
    bool supports;
    std::vector<std::string> titles;
    // Index into titles of the row that must be marked, or nullopt when no row may be.
    std::optional<std::size_t> marked;
  };
  const Row table[] = {
      {"a primary Google calendar", EventType::focusTime, true,
       {"event_editor.type.event", "event_editor.type.out_of_office", "event_editor.type.focus_time"}, 2},
      {"any other calendar", EventType::defaultEvent, false, {"event_editor.type.event"}, 0},
      {"a working-location event marks nothing", EventType::workingLocation, true,
       {"event_editor.type.event", "event_editor.type.out_of_office", "event_editor.type.focus_time"}, std::nullopt},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    // Declared before the panel, whose callback refers to it, so that it outlives the panel.
    std::vector<EventType> picked;
    MacEventTypeSelectorContent content({.selectedType = row.selected,
                                         .supportsGoogleStatusEvents = row.supports,
                                         .onSelected = [&](EventType t) { picked.push_back(t); }});
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < content.rows().size(); ++i) {
      titles.push_back(content.rows()[i]->props().title.key);
      // Comparing an optional with an index is false for nullopt, so in the working-location case
      // each row must be unselected.
      EXPECT_EQ(content.rows()[i]->props().isSelected, row.marked == i) << i;
    }
    EXPECT_EQ(titles, row.titles);
    // Runs the last row's action directly. With three rows that is focus time; with the single row
    // it is the default event, so both list lengths are covered.
    content.rows().back()->props().action();
    EXPECT_EQ(picked, std::vector<EventType>{row.supports ? EventType::focusTime : EventType::defaultEvent});
  }
}

// Follows the section through its props: no mode at all means off, and so does declineNone,
// although it is a mode with a value.
TEST_F(EventEditorParts, AutoDeclineShowsItsOptionsOnlyWhileOn) {
  std::vector<bool> toggled;
  std::vector<EventAutoDeclineMode> modes;
  auto& section = place(std::make_unique<EventAutoDeclineSection>(EventAutoDeclineSection::Props{
      .mode = std::nullopt,
      .onToggle = [&](bool on) { toggled.push_back(on); },
      .onModeSelected = [&](EventAutoDeclineMode m) { modes.push_back(m); }}));
  EXPECT_FALSE(section.toggle().isOn());
  EXPECT_FALSE(section.showsOptions());
  UI::Testing::click(section.toggle());
  EXPECT_EQ(toggled, std::vector<bool>{true});

  // On, off, on again checks the switch in both directions. The sequence has to end on
  // declineAllConflictingInvitations, because the icon checks and clicks after the loop depend on
  // that mode.
  for (const auto mode : {EventAutoDeclineMode::declineAllConflictingInvitations, EventAutoDeclineMode::declineNone,
                          EventAutoDeclineMode::declineAllConflictingInvitations}) {
    // Props are passed whole, so the callbacks are given again each time; the option clicks after
    // the loop report through the last set.
    section.setProps({.mode = mode,
                      .onToggle = [&](bool on) { toggled.push_back(on); },
                      .onModeSelected = [&](EventAutoDeclineMode m) { modes.push_back(m); }},
                     UI::Transaction::none());
    harness().settle();
    const bool on = mode != EventAutoDeclineMode::declineNone;
    EXPECT_EQ(section.showsOptions(), on);
    EXPECT_EQ(section.toggle().isOn(), on);
  }
  // The filled circle marks the option in force, here new and current invitations, and the other
  // one stays hollow.
  EXPECT_EQ(section.newOnlyOption().props().icon, "circle");
  EXPECT_EQ(section.newAndCurrentOption().props().icon, "largecircle.fill.circle");
  // The chosen option pressed again reports its mode again.
  UI::Testing::click(section.newAndCurrentOption());
  UI::Testing::click(section.newOnlyOption());
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(modes, (std::vector{EventAutoDeclineMode::declineAllConflictingInvitations,
                                EventAutoDeclineMode::declineOnlyNewConflictingInvitations}));
}

// Turns each callback of the dates row into a short text, so that one vector shows both which
// callbacks ran and in what order. The callbacks hold a pointer to the recorder, so it must stay
// in place and alive while the row can call them.
struct DetailsRecorder {
  std::vector<std::string> calls;
  EventDetailsRow::Props props(const ZelCore::Event& event, std::optional<FieldType> focused, bool writable = true) {
    return {.event = event,
            .focusedField = focused,
            .datePickerSelectedDate = event.startDate,
            .isCalendarWritable = writable,
            .clearFocus = [this] { calls.push_back("clearFocus"); },
            .onDateButtonTapped = [this](FieldType f) { calls.push_back(f == FieldType::startDate ? "startTapped" : "endTapped"); },
            .onDateSelected =
                [this](Platform::Date d, FieldType f) {
                  // The date is written as whole seconds since the reference date, which lets a
                  // test compare an exact day as text.
                  calls.push_back(std::string(f == FieldType::startDate ? "start " : "end ") +
                                  std::to_string(static_cast<long long>(d.timeIntervalSinceReferenceDate())));
                },
            .onTimesChanged = [this](Platform::Date, Platform::Date) { calls.push_back("times"); },
            .onEndTimeRefused = [this] { calls.push_back("refused"); },
            .onAllDayChanged = [this](bool on) { calls.push_back(on ? "allDay on" : "allDay off"); },
            .calendar = berlin()};
  }
};

// An all-day end is exclusive: the single day of 10 March ends at midnight on 11 March. The timed
// variant runs from 10:00 to 11:00 on the same day.
ZelCore::Event dayEvent(bool allDay) {
  ZelCore::Event e;
  e.id = "E1";
  e.isAllDay = allDay;
  e.startDate = allDay ? berlinTime(2025, 3, 10, 0) : berlinTime(2025, 3, 10, 10);
  e.endDate = allDay ? berlinTime(2025, 3, 11, 0) : berlinTime(2025, 3, 10, 11);
  return e;
}

TEST_F(EventEditorParts, TheDatesRowAsksOnlyWhenTheFieldIsNotFocusedAndStoresTheDayAfterAnAllDayEnd) {
  DetailsRecorder rec;
  auto& row = place(std::make_unique<EventDetailsRow>(rec.props(dayEvent(true), FieldType::startDate)));
  EXPECT_FALSE(row.showsTimes());
  EXPECT_EQ(row.startDateButton().button().accessibleName().left(6), "Date, ");
  UI::Testing::click(row.startDateButton().button());
  harness().settle();
  UI::Testing::click(row.endDateButton().button());
  harness().settle();
  // The start field already has the focus, so its click gives just the first clearFocus. The end
  // field does not, so its click clears the focus and then asks for the end picker.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"clearFocus", "clearFocus", "endTapped"}));
  rec.calls.clear();
  // The user picks 12 March as the last day, and the row must report midnight of 13 March, the
  // exclusive end that is stored.
  row.endDayPicked(berlinTime(2025, 3, 12, 0));
  EXPECT_EQ(rec.calls, std::vector<std::string>{"end " + std::to_string(static_cast<long long>(
                                                            berlinTime(2025, 3, 13, 0).timeIntervalSinceReferenceDate()))});

  rec.calls.clear();
  // From here the same row shows the timed event, 10:00 to 11:00, with no field focused.
  row.setProps(rec.props(dayEvent(false), std::nullopt), UI::Transaction::none());
  harness().settle();
  EXPECT_TRUE(row.showsTimes());
  // Of the four picks, two are recorded. An end of 09:30 lies before the 10:00 start and is
  // refused; 11:00 and 10:00 are the times already held and report nothing; a start of 11:30 is
  // accepted as a change of times although it passes the old end.
  row.endTimePicked(berlinTime(2025, 3, 10, 9, 30));
  row.endTimePicked(berlinTime(2025, 3, 10, 11));
  row.startTimePicked(berlinTime(2025, 3, 10, 10));
  row.startTimePicked(berlinTime(2025, 3, 10, 11, 30));
  UI::Testing::click(row.allDaySwitch());
  // The switch clears the focus before it reports the new value, even with no field focused.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"refused", "times", "clearFocus", "allDay on"}));
}

TEST_F(EventEditorParts, AReadOnlyCalendarDisablesTheSwitchAndGreysItsLabel) {
  DetailsRecorder rec;
  auto& row = place(std::make_unique<EventDetailsRow>(rec.props(dayEvent(false), std::nullopt, false)));
  harness().settle();
  // The expected colours are resolved in the row's own appearance, so the check holds in light and
  // dark mode alike.
  const auto appearance = Theme::appearanceOf(&row);
  EXPECT_EQ(row.allDayLabelColor(), Theme::resolve(ZelCore::DesignColor::lightGray(), appearance));
  UI::Testing::click(row.allDaySwitch());
  // The click on the disabled switch must leave no trace, not even a clearFocus.
  EXPECT_TRUE(rec.calls.empty());
  // Making the calendar writable through props restores the label's colour on the same widget,
  // without building it anew.
  row.setProps(rec.props(dayEvent(false), std::nullopt, true), UI::Transaction::none());
  harness().settle();
  EXPECT_EQ(row.allDayLabelColor(), Theme::resolve(ZelCore::DesignColor::neutral(), appearance));
}

TEST_F(EventEditorParts, TheScopeSheetAppliesTheShownChoiceAndEscapeSendsNothing) {
  std::vector<RecurringDeletionOption> reported;
  int applied = 0;
  // Declared before the callbacks, because onApply closes the sheet through this handle, which is
  // assigned when the presenting call returns.
  UI::SheetHandle sheet;
  const auto open = [&] {
    sheet = EventEditorSheets::presentRecurringEditScope(
        window, {.source = ZelCore::CalendarSource::appleCalendar(),
                 .onSelectionChanged = [&](RecurringDeletionOption o) { reported.push_back(o); },
                 .onApply = [&] {
                   ++applied;
                   sheet.dismiss();
                 }});
    harness().settle();
  };
  // The window is shown here because this test does not use place, which would otherwise do it.
  harness().show(window, {460, 420});
  open();
  ASSERT_TRUE(sheet.isOpen());
  auto* scope = sheet.widget()->findChild<RecurringEventDeletionView*>();
  ASSERT_NE(scope, nullptr);
  // Picks a choice other than the first, so that Escape has something to discard and the reopened
  // sheet could wrongly remember it.
  scope->choose(RecurringDeletionOption::allEvents);
  press(Qt::Key_Escape);
  EXPECT_FALSE(sheet.isOpen());
  EXPECT_EQ(applied, 0);
  // Reopened, it starts again at "this event" and reports it.
  open();
  // The last report before reopening was allEvents, so finding thisEvent here shows that the new
  // sheet sent its own starting choice.
  EXPECT_EQ(reported.back(), RecurringDeletionOption::thisEvent);
  press(Qt::Key_Return);
  EXPECT_EQ(applied, 1);
  EXPECT_FALSE(sheet.isOpen());
  QTest::qWait(200);  // the chooser's bounce ends on the program's clock
}

TEST_F(EventEditorParts, TheTypeWarningContinuesOnReturnAndReportsEscapeAsADismissal) {
  harness().show(window, {460, 420});
  struct Row {
    const char* name;
    // Passed as appliesImmediately, and also used to pick the warning text that must be on screen.
    bool draft;
    int key;  // 0: the Cancel button
    std::vector<std::string> expected;
  };
  const Row table[] = {
      {"Return continues", true, Qt::Key_Return, {"continue"}},
      {"Escape is a dismissal", false, Qt::Key_Escape, {"dismissed"}},
      {"Cancel cancels", false, 0, {"cancel"}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> calls;
    UI::SheetHandle sheet;
    // The handle is assigned separately from its declaration, since the callbacks refer to it and
    // dismiss the sheet through it.
    sheet = EventEditorSheets::presentTypeChangeWarning(window, {.appliesImmediately = row.draft,
                                                                 .onContinue = [&] {
                                                                   calls.push_back("continue");
                                                                   sheet.dismiss();
                                                                 },
                                                                 .onCancel = [&] {
                                                                   calls.push_back("cancel");
                                                                   sheet.dismiss();
                                                                 },
                                                                 .onDismissed = [&] { calls.push_back("dismissed"); }});
    harness().settle();
    auto* alert = qobject_cast<AlertView*>(sheet.widget());
    // The cast gives null if the sheet holds some other widget; stopping here keeps the lines
    // below from using it.
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(UI::Testing::Harness::texts(*alert).join('|').contains(
        QString::fromStdString(*LocalizedStringKey(EventEditorSheets::typeWarningMessage(row.draft)).localizedText())));
    if (row.key == 0) {
      // Cancels through the alert itself and not by a key, so it needs its own settle; press
      // already includes one.
      alert->cancel();
      harness().settle();
    } else {
      press(row.key);
    }
    // Each row expects exactly one call. Closing the sheet from onContinue or onCancel must
    // therefore not report a dismissal as well; that is left to Escape.
    EXPECT_EQ(calls, row.expected);
    EXPECT_FALSE(sheet.isOpen());
  }
}

}  // namespace
}  // namespace Vorna::Testing
