/*
 * Drives the event editor's view offscreen and checks what it shows and which actions it sends.
 * The fixture puts calendars and events behind the shared keys; a stage then opens a window on one
 * event id, with a store whose reducer records what reaches it. Input arrives as clicks, key
 * presses or actions sent straight to the store, and results are read from the view's accessors,
 * the store's state and the log. A test that needs another event or a draft must share it before
 * it builds the stage that opens it, and the harness settles between an input and the checks on
 * it.
 */
#include <gmock/gmock.h>

#include <set>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <string_view>

#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/MacRecurrenceSheet.hpp"
#include "app/Sources/Components/RecurringEventDeletionView.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/EventEditor/AttendeeRowView.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesListView.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorForm.hpp"
#include "app/Sources/Planner/EventEditor/EditorPillButton.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorView.hpp"
#include "app/Sources/Planner/EventEditor/LocationSuggestionListView.hpp"
#include "app/Sources/Planner/EventEditor/MacEventRecurrenceMenuView.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using F = EventEditorFeature;
using EditorBinding = Platform::BindingAction<F::State>;
using SaveControl = EventEditorDisplay::SaveControl;
using ZelCore::AccessRole;
using ZelCore::CalendarSource;
using ZelCore::Event;
using ZelCore::Participant;
using ZelCore::ResponseStatus;
using ZelCore::UserCalendar;

// The editor's own reducer for the state, with its effects dropped: the views are tested on what
// they show and send, not on the saves' work. Every action is recorded.
struct RecordingEditor {
  using State = F::State;
  using Action = F::Action;
  // Held through a shared pointer because reduce is const yet has to append, and because copies of
  // the reducer then write to one log: the stage reads through its own feature whatever a copy
  // records.
  std::shared_ptr<std::vector<Action>> log = std::make_shared<std::vector<Action>>();
  // Runs the real reducer on the caller's state, so state changes are genuine, but returns an
  // empty effect. Nothing an effect would send later reaches the store; a test that depends on
  // such an action sends it by hand.
  Platform::Effect<Action> reduce(State& state, const Action& action) const {
    // Recorded before the state changes, so the log keeps the order in which actions arrived.
    log->push_back(action);
    static_cast<void>(F{}.reduce(state, action));
    return {};
  }
};

// One account for the Google events and the Google calendars below, so that an event and the
// calendar its calendarID names agree on their source.
const CalendarSource sampleGoogle = CalendarSource::googleCalendar("me@example.com");

// The status defaults to accepted, so a call spells it out where another answer matters.
Participant sampleGuest(const char* name, const char* email, bool self = false, ResponseStatus status = ResponseStatus::accepted) {
  return Participant(std::nullopt, std::nullopt, name, email, self, status);
}

// A one-hour meeting on the calendar the fixture lists as owned, with guests in three different
// response states. Tests copy it for variants and give the copy its own id, because the shared
// events are an array keyed by identity.
Event sampleMeeting() {
  Event e;
  e.id = "E1";
  e.eventID = "E1";
  e.title = "Design review";
  e.notes = "Walk through the new onboarding.";
  e.calendarID = "primary";
  e.color = "4285F4";
  e.source = sampleGoogle;
  e.startDate = berlinTime(2025, 3, 12, 10);
  e.endDate = berlinTime(2025, 3, 12, 11);
  e.organizer = sampleGuest("Me", "me@example.com", true);
  e.attendees = {sampleGuest("Me", "me@example.com", true), sampleGuest("Ana Lima", "ana@example.com"),
                 sampleGuest("Bo Chen", "bo@example.com", false, ResponseStatus::tentative),
                 sampleGuest("Cy Okafor", "cy@example.com", false, ResponseStatus::needsAction)};
  e.url = "https://zoom.us/j/123456789";
  return e;
}

// The counterpart to the meeting: a local calendar instead of a Google account, whole days instead
// of hours, and a place instead of a link.
Event sampleAllDay() {
  Event e;
  e.id = "L1";
  e.eventID = "L1";
  e.title = "Offsite";
  e.calendarID = "home";
  e.color = "54CE44";
  e.source = CalendarSource::appleCalendar();
  e.isAllDay = true;
  e.startDate = berlinTime(2025, 3, 10, 0);
  // An all-day end is the midnight after the last day, so this event covers 10 and 11 March.
  e.endDate = berlinTime(2025, 3, 12, 0);
  e.location = "Lisbon";
  return e;
}

Event sampleReadOnly() {
  Event e = sampleMeeting();
  e.id = "R1";
  e.eventID = "R1";
  e.title = "Company all-hands";
  // This is what makes the event read-only: the fixture gives the "team" calendar the reader role,
  // and no flag on the event itself says so.
  e.calendarID = "team";
  e.url.reset();
  e.attendees.clear();
  return e;
}

// Holds everything one editor needs for a test. Adding the view to the layout makes it a child of
// the window, which deletes it, so the view pointer must not be deleted here or used after the
// stage is gone.
struct EditorViewStage {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  // Must stay declared before the store: members are initialized in this order, and the store's
  // initializer reads this one.
  RecordingEditor feature;
  Platform::Store<F> store;
  EventEditorView* view = nullptr;
  // Both counters are raised by the view's callbacks and start at zero with each stage, so a test
  // reads them as totals for its own input.
  int collapsed = 0;
  int dismissed = 0;

  // The id has to name an event or draft that is already shared. The size is the window's, and the
  // view gets what the 12-pixel margins leave.
  explicit EditorViewStage(const std::string& id, ZelCore::Appearance appearance = ZelCore::Appearance::light,
                       QSize size = {460, 720})
      : store(Platform::makeStore<RecordingEditor>(F::State(id), feature)) {
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 12, 12, 12);
    // The callbacks capture this stage's address, so a stage must stay where it was built while
    // its view lives.
    view = new EventEditorView({.store = store, .onCollapse = [this] { ++collapsed; }, .onDismiss = [this] { ++dismissed; }});
    layout->addWidget(view);
    harness().show(window, size);
    harness().settle();
    // What the editor's own effects would send after it appeared (they are dropped here).
    store.send(F::UpdateLocationString{});
    harness().settle();
    // Cleared last, so the actions caused by opening the editor and by the line sent above do not
    // appear in a test's counts.
    feature.log->clear();
  }
  // The action goes through the recording reducer like one from the view, so it is logged too.
  // Tests that count the same type afterwards clear the log in between.
  void send(F::Action action) {
    store.send(std::move(action));
    harness().settle();
  }
  // Copies the logged actions of one type in the order they arrived since the log was last
  // cleared, so back() is the latest. It must not be called for back() or an index without knowing
  // that one was sent.
  template <class A>
  std::vector<A> sent() const {
    std::vector<A> out;
    for (const auto& a : *feature.log) {
      // get_if gives null when the action holds another alternative, which is how the other types
      // are skipped.
      if (const auto* v = std::get_if<A>(&a)) out.push_back(*v);
    }
    return out;
  }
  template <class A>
  int count() const {
    return static_cast<int>(sent<A>().size());
  }
  // Dereferences without a check, so it is for use while the editor has its form, as it does in
  // the details stage.
  EventEditorForm& form() const { return *view->form(); }
  // The key goes to whichever widget has the focus, including one in a sheet that has taken it. A
  // caller must make sure that something is focused.
  static void press(int key) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    harness().settle();
  }
};

// The shared values live behind their keys and not in the fixture, so they would carry over into
// the next test. They are filled before each test and emptied after it; the text scale is not
// among them, and a test that changes it restores it itself.
struct EventEditorViewTest : ::testing::Test {
  EventEditorViewTest() {
    loadEnglishStrings();
    Platform::Shared(SharedKeys::allCalendars)
        .set(Platform::IdentifiedArray<UserCalendar>{
            UserCalendar(AccessRole::owner, "4285F4", "primary", "Work", sampleGoogle),
            UserCalendar(AccessRole::writer, "54CE44", "home", "Home", CalendarSource::appleCalendar()),
            UserCalendar(AccessRole::reader, "929597", "team", "Team", sampleGoogle)});
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<Event>{sampleMeeting(), sampleAllDay(), sampleReadOnly()});
    // With no draft shared, an id is looked for among the events; the draft test sets its own
    // before opening the editor.
    Platform::Shared(SharedKeys::draftEvent).set(std::nullopt);
  }
  ~EventEditorViewTest() override {
    Platform::Shared(SharedKeys::allEvents).set({});
    Platform::Shared(SharedKeys::draftEvent).set(std::nullopt);
    Platform::Shared(SharedKeys::allCalendars).set({});
  }
};

// One editor is taken through the stages in table order. The last row stands for stages without
// content of their own: the date picker stage shows the location content.
TEST_F(EventEditorViewTest, TheHeaderFollowsTheStageAndEscapeClosesOrGoesBack) {
  EditorViewStage stage("E1");
  struct Row {
    const char* name;
    EventEditorState stage;
    std::string content;
    bool collapse;
    const char* closeIcon;
    const char* closeTitle;
  };
  const Row table[] = {
      {"details", EventEditorState::eventDetails, "details", true, "xmark", "Close"},
      {"attendee list", EventEditorState::attendeeList, "attendees", true, "chevron.left", "Back"},
      {"location panel", EventEditorState::locationPicker, "location", false, "chevron.left", "Back"},
      {"any other stage", EventEditorState::datePicker, "location", false, "chevron.left", "Back"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    stage.send(F::SetEditorStage{row.stage});
    EXPECT_EQ(stage.view->contentKind(), row.content);
    EXPECT_EQ(stage.view->showsCollapseButton(), row.collapse);
    EXPECT_EQ(stage.view->closeButton().props().icon, row.closeIcon);
    EXPECT_EQ(stage.view->closeButton().props().title.key, row.closeTitle);
    EXPECT_EQ(stage.view->closeButton().props().shortcut, QKeySequence(Qt::Key_Escape));
    // Drops the stage change just sent and whatever the previous row logged, so the counts below
    // belong to this Escape alone.
    stage.feature.log->clear();
    // Gives the key press a receiver inside the editor's window, where the button's Escape
    // shortcut can catch it.
    stage.view->closeButton().setFocus();
    EditorViewStage::press(Qt::Key_Escape);
    if (row.stage == EventEditorState::eventDetails) {
      // The counter is not reset between rows; exactly 1 is right because the details row comes
      // first.
      EXPECT_EQ(stage.dismissed, 1);
      EXPECT_EQ(stage.count<F::CloseSelectors>(), 1);
    } else {
      EXPECT_EQ(stage.store.state().editorStage, EventEditorState::eventDetails);
      // Going back from the attendee list also clears its search, while the other stages must not
      // send that action.
      EXPECT_EQ(stage.count<F::ClearAttendeeSearch>(), row.stage == EventEditorState::attendeeList ? 1 : 0);
    }
  }
  // The last Escape brought the editor back to the details, where the collapse button is shown
  // again; in the location content it would be hidden.
  UI::Testing::click(stage.view->collapseButton());
  EXPECT_EQ(stage.collapsed, 1);
}

// Each block builds its own stage, because a saved event and a draft start from opposite
// positions: the first offers no save until something changes, the second offers it at once.
TEST_F(EventEditorViewTest, TheSaveControlFollowsTheDraftTheChangesAndTheSave) {
  {
    SCOPED_TRACE("a saved event");
    EditorViewStage stage("E1");
    EXPECT_EQ(stage.view->shownSaveControl(), SaveControl::none);
    EXPECT_EQ(stage.view->keyboardFocus(), std::nullopt);  // a titled event starts unfocused
    // Typing in the title sends each edit with the whole text.
    auto& title = stage.form().titleField();
    title.entry().setFocus();
    // Moves the cursor behind "Design review", so the typed characters are appended to the title.
    QTest::keyClick(&title.entry(), Qt::Key_End);
    QTest::keyClicks(&title.entry(), " 2");
    harness().settle();
    const auto titles = stage.sent<F::UpdateEventTitle>();
    // Two typed characters, the blank and the 2, make two edits; the last one carries the complete
    // title.
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles.back().newTitle, "Design review 2");
    EXPECT_EQ(stage.view->shownSaveControl(), SaveControl::save);
    // The attendee list hides it; the details show it again.
    stage.send(F::SetEditorStage{EventEditorState::attendeeList});
    EXPECT_EQ(stage.view->shownSaveControl(), SaveControl::none);
    stage.send(F::SetEditorStage{EventEditorState::eventDetails});
    // With the effects dropped no save really runs, so the click is checked by its action, and the
    // running save is then staged by setting the flag in the state.
    UI::Testing::click(stage.view->saveButton());
    harness().settle();
    EXPECT_EQ(stage.count<F::SavePendingEventEdit>(), 1);
    // While the save runs the header shows the loader and nothing responds.
    stage.send(EditorBinding::set<&F::State::isSavingPendingEventEdit>(true));
    EXPECT_EQ(stage.view->shownSaveControl(), SaveControl::loader);
    EXPECT_EQ(stage.view->loader().accessibleName(), "Saving changes…");
    EXPECT_FALSE(stage.view->contentArea().isEnabled());
    EXPECT_FALSE(stage.view->closeButton().isEnabled());
  }
  {
    SCOPED_TRACE("a new draft");
    Event draft = sampleMeeting();
    draft.id = "D";
    // The empty title is what makes the editor start in the title field; E1 above, which has one,
    // starts without focus.
    draft.title = "";
    Platform::Shared(SharedKeys::draftEvent).set(draft);
    EditorViewStage stage("D");
    // Saving is offered before any edit, since a draft has not been stored yet.
    EXPECT_EQ(stage.view->shownSaveControl(), SaveControl::save);
    // An untitled event starts in its title.
    EXPECT_EQ(stage.view->keyboardFocus(), FieldType::title);
    // The focus is checked on both sides: what the view shows as focused and what the store holds
    // must agree.
    EXPECT_EQ(stage.store.state().focusedField, FieldType::title);
    UI::Testing::click(stage.view->saveButton());
    harness().settle();
    EXPECT_EQ(stage.count<F::SaveDraftEvent>(), 1);
    stage.send(EditorBinding::set<&F::State::isSavingDraftEvent>(true));
    EXPECT_EQ(stage.view->loader().accessibleName(), "Creating event…");
  }
}

// The reader role behind R1 both disables the details and hides the type selector. The writer role
// behind L1 is enough to keep both, as is the owner role behind E1.
TEST_F(EventEditorViewTest, AReadOnlyCalendarDisablesTheDetailsAndHidesTheTypeSelector) {
  struct Row {
    const char* name;
    std::string id;
    bool enabled;
    bool typeSelector;
  };
  const Row table[] = {{"writable primary calendar", "E1", true, true},
                       {"reader calendar", "R1", false, false},
                       {"local calendar, default type", "L1", true, true}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EditorViewStage stage(row.id);
    EXPECT_EQ(stage.view->contentArea().isEnabled(), row.enabled);
    EXPECT_EQ(stage.view->showsTypeSelector(), row.typeSelector);
    // In the attendee list a read-only calendar does not disable the content.
    stage.send(F::SetEditorStage{EventEditorState::attendeeList});
    EXPECT_TRUE(stage.view->contentArea().isEnabled());
  }
}

TEST_F(EventEditorViewTest, ABackgroundClickClosesSelectors) {
  EditorViewStage stage("E1");
  // Puts a date field in focus first, so the click has something to close and the empty focus at
  // the end proves a change.
  stage.send(F::SetFocusedField{FieldType::startDate});
  stage.feature.log->clear();
  // Below the form, on the editor's own surface.
  UI::Testing::click(*stage.view, QPoint(stage.view->width() / 2, stage.view->height() - 4));
  harness().settle();
  EXPECT_EQ(stage.count<F::CloseSelectors>(), 1);
  // The log shows that the action was sent; this shows that the reducer acted on it.
  EXPECT_EQ(stage.store.state().focusedField, std::nullopt);
}

// The sheet can close from two sides: the state drops the warning, or the user dismisses the
// sheet. Just the second may send a cancel, and these two halves tell them apart.
TEST_F(EventEditorViewTest, TheTypeSheetFollowsThePendingWarningAndADismissalCancelsOnce) {
  EditorViewStage stage("E1");
  using Warning = F::State::PendingEventTypeChangeWarning;
  stage.send(EditorBinding::set<&F::State::pendingEventTypeChangeWarning>(Warning{ZelCore::EventType::outOfOffice, false}));
  ASSERT_TRUE(stage.view->isShowingTypeChangeSheet());
  // Cleared by the reducer: the sheet closes and nothing is sent.
  stage.feature.log->clear();
  stage.send(EditorBinding::set<&F::State::pendingEventTypeChangeWarning>(std::optional<Warning>()));
  EXPECT_FALSE(stage.view->isShowingTypeChangeSheet());
  EXPECT_EQ(stage.count<F::CancelEventTypeChange>(), 0);
  // Escape while the warning stands cancels the change once.
  stage.send(EditorBinding::set<&F::State::pendingEventTypeChangeWarning>(Warning{ZelCore::EventType::focusTime, true}));
  ASSERT_TRUE(stage.view->isShowingTypeChangeSheet());
  EditorViewStage::press(Qt::Key_Escape);
  EXPECT_FALSE(stage.view->isShowingTypeChangeSheet());
  // The cancel makes the reducer clear the warning, which in turn asks the sheet to close. That
  // second closing must not send another cancel, so the count has to be exactly one.
  EXPECT_EQ(stage.count<F::CancelEventTypeChange>(), 1);
  EXPECT_EQ(stage.store.state().pendingEventTypeChangeWarning, std::nullopt);
}

TEST_F(EventEditorViewTest, TheCustomSheetOpensAfterTheMenuClosesAndKeepsTheSeriesEnd) {
  Event weekly = sampleMeeting();
  weekly.id = "W1";
  // The count sits inside the rule and the exception on a line of its own, so saving has to
  // preserve the end of the series and the later line in different ways.
  weekly.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=WE;COUNT=10", "EXDATE:20250319T090000Z"};
  Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) { events.append(weekly); });
  EditorViewStage stage("W1");
  auto& row = stage.form().recurrenceRow();
  UI::Testing::click(row.button());
  harness().settle();
  // findChild searches below a widget and not the widget itself, so the cast that follows covers a
  // panel whose content is the menu.
  auto* menu = row.panelContent() ? row.panelContent()->findChild<MacEventRecurrenceMenuView*>() : nullptr;
  if (menu == nullptr) menu = qobject_cast<MacEventRecurrenceMenuView*>(row.panelContent());
  ASSERT_NE(menu, nullptr);
  UI::Testing::click(*menu->customRow());
  harness().settle();
  // The row's panel must have closed by the time the sheet is showing.
  EXPECT_FALSE(row.isSelected());
  ASSERT_TRUE(stage.view->isShowingRecurrenceSheet());
  // Saved unchanged, the series still ends after ten and keeps its exception.
  stage.view->recurrenceSheet()->save();
  harness().settle();
  EXPECT_FALSE(stage.view->isShowingRecurrenceSheet());
  const auto sent = stage.sent<F::UpdateEventRecurrence>();
  // The size checks are assertions, not expectations, because the lines after them index into the
  // list.
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].rrules.has_value());
  ASSERT_EQ(sent[0].rrules->size(), 2u);
  // The sheet writes the rule anew, so the order of its inner parts is left open; the count,
  // however, has to come at the end.
  EXPECT_THAT(sent[0].rrules->front(), ::testing::HasSubstr("FREQ=WEEKLY"));
  EXPECT_THAT(sent[0].rrules->front(), ::testing::EndsWith(";COUNT=10"));
  EXPECT_EQ(sent[0].rrules->back(), "EXDATE:20250319T090000Z");
  // A quick rule closes the panel without the sheet.
  UI::Testing::click(row.button());
  harness().settle();
  // The menu is looked up again because the panel was closed and reopened, and the earlier pointer
  // may belong to a menu that is gone.
  menu = row.panelContent()->findChild<MacEventRecurrenceMenuView*>();
  if (menu == nullptr) menu = qobject_cast<MacEventRecurrenceMenuView*>(row.panelContent());
  UI::Testing::click(*menu->quickRow(ZelCore::Recurrence::Frequency::daily));
  harness().settle();
  EXPECT_FALSE(stage.view->isShowingRecurrenceSheet());
  // Unlike the custom sheet, a quick rule replaces the whole list: COUNT=10 and the EXDATE line
  // are both dropped.
  EXPECT_EQ(stage.sent<F::UpdateEventRecurrence>().back().rrules, std::optional(std::vector<std::string>{"RRULE:FREQ=DAILY"}));
}

TEST_F(EventEditorViewTest, TheScopeSheetSavesTheShownScopeAndClosesTheEditor) {
  Event occurrence = sampleMeeting();
  occurrence.id = "O1";
  // The series id makes this event an occurrence of a series; its save goes through the scope
  // question instead of the plain save.
  occurrence.recurringEventId = "S1";
  occurrence.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=WE"};
  Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) { events.append(occurrence); });
  EditorViewStage stage("O1");
  // True as soon as an occurrence is opened. The save control still stays hidden until the title
  // really changes.
  ASSERT_TRUE(stage.store.state().hasPendingRecurringEdit());
  EXPECT_EQ(stage.view->shownSaveControl(), SaveControl::none);
  EXPECT_FALSE(stage.view->showsTypeSelector());
  stage.send(F::UpdateEventTitle{"Design review (moved)"});
  ASSERT_EQ(stage.view->shownSaveControl(), SaveControl::recurringSave);
  UI::Testing::click(stage.view->recurringSaveButton());
  harness().settle();
  ASSERT_TRUE(stage.view->isShowingRecurringEditScopeSheet());
  // Chooses another scope and then leaves with Escape. The choice must be forgotten: nothing is
  // saved, the editor stays open, and the sheet opens again on its default.
  stage.view->recurringEditScopeSheet()->findChild<RecurringEventDeletionView*>()->choose(RecurringDeletionOption::allEvents);
  EditorViewStage::press(Qt::Key_Escape);
  EXPECT_FALSE(stage.view->isShowingRecurringEditScopeSheet());
  EXPECT_EQ(stage.count<F::SaveRecurringEdit>(), 0);
  EXPECT_EQ(stage.dismissed, 0);
  UI::Testing::click(stage.view->recurringSaveButton());
  harness().settle();
  EditorViewStage::press(Qt::Key_Return);
  const auto saved = stage.sent<F::SaveRecurringEdit>();
  ASSERT_EQ(saved.size(), 1u);
  // The reopened sheet was confirmed with Return without choosing, so it saves its default scope
  // and not the allEvents picked before the Escape.
  EXPECT_EQ(saved[0].scope, RecurringDeletionOption::thisEvent);
  EXPECT_FALSE(stage.view->isShowingRecurringEditScopeSheet());
  EXPECT_EQ(stage.dismissed, 1);
  QTest::qWait(200);  // the chooser's bounce ends on the program's clock
}

TEST_F(EventEditorViewTest, ReturnInTheTitleLeavesTheFieldBeforeTheTitleIsSent) {
  EditorViewStage stage("E1");
  auto& title = stage.form().titleField();
  title.entry().setFocus();
  harness().settle();
  // Entering the field may itself send a focus action; clearing here leaves what Return causes.
  stage.feature.log->clear();
  QTest::keyClick(&title.entry(), Qt::Key_Return);
  harness().settle();
  const auto& log = *stage.feature.log;
  // Looks for the first focus action without a field, which is the one that leaves the title; a
  // focus action naming a field does not count.
  const auto focus = std::find_if(log.begin(), log.end(), [](const F::Action& a) {
    const auto* set = std::get_if<F::SetFocusedField>(&a);
    return set != nullptr && !set->field;
  });
  const auto text = std::find_if(log.begin(), log.end(), [](const F::Action& a) { return std::holds_alternative<F::UpdateEventTitle>(a); });
  // Both must be found before the iterators are compared and the second is read, since end()
  // cannot be dereferenced.
  ASSERT_NE(focus, log.end());
  ASSERT_NE(text, log.end());
  EXPECT_LT(focus, text);
  // The title is sent although it was not edited, so Return commits whatever the field holds.
  EXPECT_EQ(std::get<F::UpdateEventTitle>(*text).newTitle, "Design review");
  EXPECT_EQ(stage.view->keyboardFocus(), std::nullopt);
}

TEST_F(EventEditorViewTest, APickedPlaceIsRecordedAndTheDetailsReturn) {
  EditorViewStage stage("L1");  // located in "Lisbon"
  UI::Testing::click(stage.form().locationRow());
  harness().settle();
  ASSERT_EQ(stage.view->contentKind(), "location");
  auto* panel = qobject_cast<LocationSuggestionListView*>(stage.view->contentArea().findChild<LocationSuggestionListView*>());
  ASSERT_NE(panel, nullptr);
  // Checked as an assertion because the first title and row 0 are used next.
  ASSERT_FALSE(panel->rowTitles().empty());
  // The event's present place leads the list, so row 0 can be clicked without any search result.
  EXPECT_EQ(panel->rowTitles().front(), "Lisbon");
  stage.feature.log->clear();
  UI::Testing::click(*panel->row(0));
  harness().settle();
  ASSERT_EQ(stage.count<F::LocationSelected>(), 1);
  // The last stage action is the one that matters: picking a place has to end in the details.
  EXPECT_EQ(stage.sent<F::SetEditorStage>().back().stage, EventEditorState::eventDetails);
  EXPECT_EQ(stage.view->contentKind(), "details");
}

TEST_F(EventEditorViewTest, TheOrganizerIsFoundByTrimmedCaseFreeAddress) {
  struct Row {
    const char* name;
    std::optional<const char*> organizer;
    const char* attendee;
    bool organizes;
  };
  const Row table[] = {{"same address", "ana@example.com", "ana@example.com", true},
                       {"case and blanks differ", " Ana@Example.COM\n", "ana@example.com ", true},
                       {"another person", "ana@example.com", "bo@example.com", false},
                       {"a blank organizer address", "  ", "  ", false},
                       {"no organizer", std::nullopt, "ana@example.com", false}};
  // One stage serves all the rows on purpose: an answer kept from the time the editor opened would
  // fail as soon as the stored organizer changes.
  EditorViewStage stage("E1");
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    // Read from the stored event at the time of the question.
    Event e = sampleMeeting();
    e.organizer = row.organizer ? std::optional(sampleGuest("Ana", *row.organizer)) : std::nullopt;
    // upsert replaces the stored event with the same id, so E1 stays a single entry while its
    // organizer changes.
    Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) { events.upsert(e); });
    EXPECT_EQ(stage.view->isOrganizerAttendee(sampleGuest("Ana", row.attendee)), row.organizes);
  }
}

// The attendee list marks as organizer exactly the attendees the editor finds to be the
// organizer of the event as edited: the stored event, then a pending edit of it.
TEST_F(EventEditorViewTest, TheAttendeeListMarksTheOrganizerTheEditorFinds) {
  struct Row {
    const char* name;
    std::optional<const char*> stored;
    std::optional<const char*> edited;
    std::vector<std::string> marked;  // e-mails of the rows marked before and after the edit
    std::vector<std::string> markedAfterEdit;
  };
  // In the first row Ana is marked from the stored event; once the pending edit names Bo, the mark
  // has to move to him and leave Ana.
  const Row table[] = {
      {"a guest organizes", " Ana@Example.COM\n", "bo@example.com", {"ana@example.com"}, {"bo@example.com"}},
      {"a blank address", "  ", std::nullopt, {}, {}},
      {"no organizer, then one", std::nullopt, "cy@example.com", {}, {"cy@example.com"}},
  };
  // Returns the addresses of the rows marked as organizer, in row order, and on the way compares
  // each row's mark with the answer the editor gives for that attendee.
  const auto marked = [](const EditorViewStage& stage) {
    harness().settle();
    const auto* list = stage.view->findChild<AttendeesListView*>();
    std::vector<std::string> out;
    if (list == nullptr) return out;
    for (const auto* row : list->area()->findChildren<AttendeeRowView*>()) {
      EXPECT_EQ(row->props().isOrganizer, stage.view->isOrganizerAttendee(row->props().attendee)) << row->props().attendee.email();
      if (row->props().isOrganizer) out.push_back(row->props().attendee.email());
    }
    return out;
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    Event e = sampleMeeting();
    e.organizer = row.stored ? std::optional(sampleGuest("Ana", *row.stored)) : std::nullopt;
    // A guest with a blank address, so that the row with a blank organizer has someone it could
    // wrongly match.
    e.attendees.push_back(sampleGuest("Nobody", "  "));
    Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) { events.upsert(e); });
    EditorViewStage stage("E1");
    stage.send(F::SetEditorStage{EventEditorState::attendeeList});
    // Without a list the helper returns nothing, which would pass for the rows that expect no
    // marks, so the list is required first.
    ASSERT_NE(stage.view->findChild<AttendeesListView*>(), nullptr);
    EXPECT_EQ(marked(stage), row.marked);
    Event edit = e;
    edit.organizer = row.edited ? std::optional(sampleGuest("Someone", *row.edited)) : std::nullopt;
    edit.attendees.back().status = ResponseStatus::declined;  // so that the rows are renewed
    // The pair stands for an edit in progress: the baseline is the event as stored, the pending
    // edit the version the list should now follow.
    stage.send(EditorBinding::set<&F::State::pendingEventEditBaseline>(e));
    stage.send(EditorBinding::set<&F::State::pendingEventEdit>(edit));
    EXPECT_EQ(marked(stage), row.markedAfterEdit);
  }
}

// Makes twenty pictures: five events, in two appearances, at two text scales. What is checked is
// that a file was written, not how it looks.
TEST_F(EventEditorViewTest, SnapshotsInBothAppearancesAndTwoTextScales) {
  Event away = sampleMeeting();
  away.id = "F1";
  away.title = "Deep work";
  away.type = ZelCore::EventType::focusTime;
  away.autoDeclineMode = ZelCore::EventAutoDeclineMode::declineOnlyNewConflictingInvitations;
  away.url.reset();
  Event occurrence = sampleMeeting();
  occurrence.id = "O1";
  occurrence.recurringEventId = "S1";
  occurrence.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=WE"};
  Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) {
    events.append(away);
    events.append(occurrence);
  });
  Platform::Shared factor(ZelCore::fontFactor);
  for (const double scale : {1.0, 1.4}) {
    factor.set(scale);
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      for (const char* id : {"E1", "L1", "R1", "F1", "O1"}) {
        // The window grows with the text, from 460 by 760 to 644 by 1064 at scale 1.4, so larger
        // text does not simply lose room.
        EditorViewStage stage(id, appearance, {static_cast<int>(460 * scale), static_cast<int>(760 * scale)});
        // Event, appearance and scale all go into the name, as in event-editor-E1-dark-1.4, so no
        // picture overwrites another.
        const std::string name = std::string("event-editor-") + id + "-" +
                                 (appearance == ZelCore::Appearance::light ? "light" : "dark") + (scale > 1 ? "-1.4" : "-1.0");
        // Wrapped in a string_view to compare the characters; comparing the two C strings directly
        // would compare their addresses.
        if (std::string_view(id) == "O1") {
          // The scope sheet of a changed occurrence.
          stage.send(F::UpdateEventTitle{"Design review, moved"});
          UI::Testing::click(stage.view->recurringSaveButton());
          harness().settle();
        }
        // Takes the stage's window, the one the editor itself is drawn in. An empty path is
        // accepted as no picture taken.
        const QString path = harness().snapshot(stage.window, name);
        if (!path.isEmpty()) EXPECT_TRUE(QFile::exists(path)) << name;
      }
    }
  }
  // The scale is a shared value the fixture does not reset; left at 1.4 it would reach the tests
  // that follow.
  factor.set(1.0);
}


// Tab through the editor: every control it reaches shows the focus ring (the picture with the
// focus differs from the one without). The scroll view that carries the form takes the focus for
// its keys but is no control.
TEST_F(EventEditorViewTest, EveryControlTabReachesShowsTheFocusRing) {
  EditorViewStage stage("E1");
  stage.view->setFocus(Qt::TabFocusReason);
  harness().settle();
  std::set<QWidget*> seen;
  std::vector<std::string> withoutRing;
  // Sixty presses are an upper bound for going round the editor. Widgets met a second time are
  // skipped, so going round more than once does no harm.
  for (int i = 0; i < 60; ++i) {
    // Falls back to the view when nothing has the focus, because keyClick needs a widget.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : stage.view, Qt::Key_Tab);
    harness().settle();
    QWidget* focused = QApplication::focusWidget();
    // The widget is entered into the set here, before the scroll view is passed over, so scroll
    // views count towards the total checked at the end.
    if (focused == nullptr || !seen.insert(focused).second) continue;
    if (qobject_cast<Platform::UI::ScrollView*>(focused) != nullptr) continue;
    const QImage with = stage.window.grab().toImage();
    focused->clearFocus();
    harness().settle();
    const QImage without = stage.window.grab().toImage();
    // The focus is given back so that the next Tab continues from this control; without it the
    // walk would lose its place.
    focused->setFocus(Qt::TabFocusReason);
    harness().settle();
    // Equal pictures mean that the focus left no visible mark. Names are collected instead of
    // failing at once, so one run lists every control concerned.
    if (with == without) withoutRing.push_back(focused->accessibleName().toStdString());
  }
  // Guards against an empty success: if Tab went nowhere, the list of controls without a ring
  // would be empty as well.
  EXPECT_GT(seen.size(), 10u) << "Tab reaches the editor's controls";
  EXPECT_THAT(withoutRing, testing::IsEmpty());
}

}  // namespace
}  // namespace Vorna::Testing
