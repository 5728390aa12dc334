/*
 * Checks the planner's meeting search field on two levels. A table test calls the field's static
 * rules on a bare PlannerFeature::State, and the fixture tests drive the field inside a whole
 * planner page with clicks, keys and focus changes. There pageWith seeds the state of a store, a
 * Stage shows it in a window, and the assertions compare the field, its list and the store's
 * state. Action names arrive in the fixture's log through RecordingPlanner. The meeting context is
 * shared beyond a single store, so it has to be reset between tests, and settle() has to run after
 * an event before its result is read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Planner/MeetingToolbar/PlannerMeetingToolbarField.hpp"
#include "app/Sources/Planner/MeetingToolbar/PlannerSelectedPeopleToolbarControl.hpp"
#include "app/Sources/Planner/PlannerView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/PlannerViewTestSupport.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/UI/OverlayHost.hpp"

namespace Vorna::Testing {
namespace {

using ZelCore::Appearance;
using Field = PlannerMeetingToolbarField;
namespace UT = Platform::UI::Testing;

const GooglePersonSuggestion ada{"Ada Lovelace", "ada@x.org", std::nullopt};
const GooglePersonSuggestion adam{"Adam Smith", "Adam.Smith@x.org", std::nullopt};

// Records the planner's actions for one test at a time. The recorder holds a plain pointer to this
// object's vector, so it is cleared in the destructor, before the vector dies.
struct MeetingFieldTest : PlannerViewTest {
  std::vector<std::string> actions;
  MeetingFieldTest() { RecordingPlanner::log = &actions; }
  ~MeetingFieldTest() override {
    RecordingPlanner::log = nullptr;
    // The account and the picked people would otherwise carry over into whichever test runs next.
    Platform::Shared(SharedKeys::plannerMeetingContext).set(PlannerMeetingContextState{});
  }

  // A page whose meeting state starts as `edit` makes it.
  template <class Edit>
  static PlannerView::Store pageWith(Edit edit) {
    // The edit runs before the store takes the state, so seeded values add nothing to the action
    // log.
    PlannerFeature::State state(std::nullopt, 60);
    edit(state);
    return Platform::makeStore<RecordingPlanner>(std::move(state));
  }
  // Reads the context, changes the account address alone and writes the whole back, so people
  // already picked stay in it.
  static void connectAccount() {
    auto context = Platform::Shared(SharedKeys::plannerMeetingContext).value();
    context.preferredGoogleAccountEmail = "me@x.org";
    Platform::Shared(SharedKeys::plannerMeetingContext).set(context);
  }
  // Focus by Tab makes a QLineEdit select its text, so typing straight after this replaces a
  // seeded text instead of adding to it. The list depends on the focus, hence the settle() before
  // the caller looks at it.
  void focusField(PlannerView& planner) {
    planner.meetingField().field().setFocus(Qt::TabFocusReason);
    settle();
  }
  // Counts since the test began or since the last actions.clear(), so a test that loops over
  // several pages has to clear the log for each round.
  int count(const std::string& name) const { return static_cast<int>(std::count(actions.begin(), actions.end(), name)); }
  // Finds the suggestion rows by their type, in child order, so index 0 is the first suggestion.
  // An empty result can mean a closed list or an open one showing something else, which is why
  // tests check isListOpen() as well.
  static std::vector<PickerButton*> rows(Field& field) {
    std::vector<PickerButton*> out;
    if (field.list() != nullptr) {
      for (PickerButton* row : field.list()->findChildren<PickerButton*>()) out.push_back(row);
    }
    return out;
  }
  static void key(QWidget& to, Qt::Key k) {
    QTest::keyClick(&to, k);
  }
};

// Needs no window: the three rules are static and depend on the state, plus a focus flag that the
// state doesn't hold. Each row names the inputs first and the three expected answers last.
TEST(MeetingFieldRules, TheListTheTrailingItemAndTheContentFollowTheState) {
  struct Row {
    const char* name;
    bool focused;
    std::string text;
    bool searching;
    bool reauthenticating;
    std::optional<AttendeeSearchError> error;
    bool suggestions;
    bool account;
    bool shows;
    Field::Trailing trailing;
    Field::ListContent content;
  };
  using T = Field::Trailing;
  using C = Field::ListContent;
  const auto generic = AttendeeSearchError::generic;
  const auto reconnect = AttendeeSearchError::needsReconnect;
  // Read together, the rows give the precedence. The list needs focus and a reason: a text that
  // isn't blank, a search, a reconnect or an error. The spinner comes before the clear button,
  // which needs a text that isn't blank. For the content an error comes first, then suggestions;
  // the account note needs a typed text and no running search, and the prompt is what remains. The
  // unfocused row shows that focus affects the list alone: its list is hidden, yet the other two
  // rules still answer spinner and genericError.
  const std::vector<Row> rows = {
      {"focused, empty, idle", true, "", false, false, std::nullopt, false, true, false, T::none, C::prompt},
      {"a space alone", true, " \n", false, false, std::nullopt, false, true, false, T::none, C::prompt},
      {"a letter", true, "a", false, false, std::nullopt, false, true, true, T::clearButton, C::prompt},
      {"unfocused with everything", false, "a", true, true, generic, true, true, false, T::spinner, C::genericError},
      {"searching, empty text", true, "", true, false, std::nullopt, false, true, true, T::spinner, C::prompt},
      {"searching beats the clear button", true, "ada", true, false, std::nullopt, true, true, true, T::spinner,
       C::suggestions},
      {"reconnecting", true, "", false, true, std::nullopt, false, true, true, T::spinner, C::prompt},
      {"an error alone", true, "", false, false, generic, false, true, true, T::none, C::genericError},
      {"reconnect wins over suggestions", true, "ada", false, false, reconnect, true, true, true, T::clearButton,
       C::reconnect},
      {"no account, typed", true, "ada", false, false, std::nullopt, false, false, true, T::clearButton, C::noAccount},
      {"no account, but a search runs", true, "ada", true, false, std::nullopt, false, false, true, T::spinner,
       C::prompt},
      {"no account, blank", true, " ", false, false, std::nullopt, false, false, false, T::none, C::prompt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PlannerFeature::State state(std::nullopt, 60);
    state.plannerMeetingSearchText = row.text;
    state.isSearchingPlannerPeople = row.searching;
    state.isReauthenticatingPlannerGoogle = row.reauthenticating;
    state.plannerMeetingSearchError = row.error;
    if (row.suggestions) state.plannerMeetingSuggestions = {ada};
    // The context is shared, so the address from the previous row is still there. Both cases are
    // therefore written, including the empty one.
    state.plannerMeetingContext.withLock([&](PlannerMeetingContextState& c) {
      c.preferredGoogleAccountEmail = row.account ? std::optional<std::string>("me@x.org") : std::nullopt;
    });
    EXPECT_EQ(Field::shouldShowList(row.focused, state), row.shows);
    EXPECT_EQ(Field::trailing(state), row.trailing);
    EXPECT_EQ(Field::listContent(state), row.content);
  }
  // A plain TEST has no fixture destructor to do this reset.
  Platform::Shared(SharedKeys::plannerMeetingContext).set(PlannerMeetingContextState{});
}

// Covers the step from rule to widget: the state is seeded before the page is built, so the field
// has to show the right item from the start, without any edit.
TEST_F(MeetingFieldTest, TheFieldShowsTheSpinnerTheClearButtonOrNothing) {
  struct Row {
    const char* name;
    bool searching;
    std::string text;
    Field::Trailing shown;
    QString element;
  };
  for (const Row& row : std::vector<Row>{{"searching", true, "ada", Field::Trailing::spinner, "Searching people"},
                                         {"typed", false, "ada", Field::Trailing::clearButton, "Clear search"},
                                         {"empty", false, "", Field::Trailing::none, ""}}) {
    SCOPED_TRACE(row.name);
    Stage stage(pageWith([&](PlannerFeature::State& s) {
                  s.isSearchingPlannerPeople = row.searching;
                  s.plannerMeetingSearchText = row.text;
                }),
                {1000, 700});
    settle();
    Field& field = stage.planner->meetingField();
    EXPECT_EQ(field.shownTrailing(), row.shown);
    EXPECT_EQ(field.field().text().toStdString(), row.text);
    EXPECT_EQ(field.field().accessibleName(), "Meet with...");
    EXPECT_EQ(field.width(), static_cast<int>(Field::fieldWidth));
    // The lookup throws when no such element exists, so not throwing proves that the item is
    // exposed to screen readers. The row with an empty name has nothing to look for.
    if (!row.element.isEmpty()) EXPECT_NO_THROW(UT::accessibleElement(field, row.element));
  }
}

TEST_F(MeetingFieldTest, EveryEditSendsTheWholeTextAndTheClearButtonEmptiesTheFocusedField) {
  Stage stage(pageWith([](PlannerFeature::State&) {}), {1000, 700});
  settle();
  Field& field = stage.planner->meetingField();
  focusField(*stage.planner);
  UT::type(field.field(), "Ad");
  settle();
  // One action for each keystroke, carrying "A" and then "Ad". The clear button later adds the
  // third.
  EXPECT_EQ(count("plannerMeetingSearchTextChanged"), 2);
  EXPECT_EQ(stage.planner->store().state().plannerMeetingSearchText, "Ad");
  EXPECT_EQ(field.shownTrailing(), Field::Trailing::clearButton);
  EXPECT_TRUE(field.isListOpen()) << "a focused field with a text";
  // The button sends an empty text; the field, which still has the focus, shows it.
  UT::click(UT::Harness::find(field, "Clear search"));
  settle();
  EXPECT_EQ(count("plannerMeetingSearchTextChanged"), 3);
  EXPECT_EQ(stage.planner->store().state().plannerMeetingSearchText, "");
  EXPECT_EQ(field.field().text(), "");
  // The button must leave the focus alone, so the user can go on typing. The list closes
  // nonetheless, because an empty text with no search and no error gives it no reason to show.
  EXPECT_TRUE(field.field().hasFocus());
  EXPECT_FALSE(field.isListOpen());
}

TEST_F(MeetingFieldTest, ClickingASuggestionPicksThePersonAndTheFieldTypesOn) {
  connectAccount();
  Stage stage(pageWith([](PlannerFeature::State& s) {
                s.plannerMeetingSearchText = "ad";
                s.plannerMeetingSuggestions = {ada, adam};
              }),
              {1000, 700});
  settle();
  Field& field = stage.planner->meetingField();
  EXPECT_FALSE(field.isListOpen()) << "not before the field has the focus";
  focusField(*stage.planner);
  ASSERT_TRUE(field.isListOpen());
  ASSERT_EQ(rows(field).size(), 2u);
  // The list hangs 8 below the field, left edges aligned as far as the window's edge allows.
  const QPoint fieldAt = field.mapTo(&stage.window, QPoint(0, 0));
  // The list's geometry is compared in window coordinates. In this window, 1000 wide, a list of
  // width w starts at 1000 - w at the latest, so a field further right than that gets a list
  // shifted to the left.
  EXPECT_EQ(field.list()->geometry().left(), std::min(fieldAt.x(), stage.window.width() - field.list()->width()));
  EXPECT_EQ(field.list()->geometry().top(), fieldAt.y() + field.height() + 8);
  EXPECT_EQ(UT::accessibleElement(*field.list(), "Adam Smith").name, "Adam Smith");
  for (PickerButton* row : rows(field)) EXPECT_TRUE(row->props().asyncImageURL.has_value()) << "an avatar in every row";
  // Pressed where the pointer is, as the window system delivers it: nothing painted over the
  // rows may take the press.
  const QPoint at = rows(field)[1]->mapTo(&stage.window, rows(field)[1]->rect().center());
  // childAt gives the innermost widget at the point that accepts the mouse. Expecting the row
  // itself rules out a cover above the rows as well as a child inside the row that would catch the
  // press.
  QWidget* under = stage.window.childAt(at);
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(under, rows(field)[1]);
  UT::click(*under, under->mapFrom(&stage.window, at));
  settle();
  EXPECT_EQ(count("plannerMeetingPersonSelected"), 1);
  // If value() returns a temporary, binding a reference to its member keeps that temporary alive
  // to the end of the scope.
  const auto& picked = stage.planner->store().state().plannerMeetingContext.value().selectedPeople;
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].email, "Adam.Smith@x.org");
  // Picking does three things at once: the focus goes back to the field, the text is emptied, and
  // with the text gone the list closes although the field is focused.
  EXPECT_TRUE(field.field().hasFocus());
  EXPECT_EQ(field.field().text(), "");
  EXPECT_FALSE(field.isListOpen());
  EXPECT_TRUE(stage.planner->showsSelectedPeople()) << "the picked person shows in the toolbar";
  EXPECT_TRUE(stage.planner->selectedPeople().isVisible());
}

TEST_F(MeetingFieldTest, TabReachesTheRowsWhichKeepTheListAndReturnOrSpacePicks) {
  connectAccount();
  for (const Qt::Key pick : {Qt::Key_Return, Qt::Key_Space}) {
    SCOPED_TRACE(pick == Qt::Key_Return ? "Return" : "Space");
    actions.clear();
    // The first round leaves Adam in the shared context, and the size check below expects one
    // person. Clearing just the people keeps the account that connectAccount() set before the
    // loop.
    Platform::Shared(SharedKeys::plannerMeetingContext).withLock([](PlannerMeetingContextState& c) {
      c.selectedPeople.clear();
    });
    Stage stage(pageWith([](PlannerFeature::State& s) {
                  s.plannerMeetingSearchText = "ad";
                  s.plannerMeetingSuggestions = {ada, adam};
                }),
                {1000, 700});
    settle();
    Field& field = stage.planner->meetingField();
    focusField(*stage.planner);
    ASSERT_TRUE(field.isListOpen());
    key(field.field(), Qt::Key_Tab);
    settle();
    // Moving to a row takes the focus away from the line edit. If that alone closed the list, the
    // row would vanish as Tab reached it and the keyboard could pick nobody.
    ASSERT_TRUE(rows(field)[0]->hasFocus());
    EXPECT_TRUE(field.isListOpen()) << "a focused row counts as the field's focus";
    key(*rows(field)[0], Qt::Key_Tab);
    settle();
    ASSERT_TRUE(rows(field)[1]->hasFocus());
    key(*rows(field)[1], pick);
    settle();
    const auto& picked = stage.planner->store().state().plannerMeetingContext.value().selectedPeople;
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].id(), "adam.smith@x.org");
    EXPECT_TRUE(field.field().hasFocus());
  }
}

// Runs the same page twice, with and without a reconnect in progress. Suggestions are seeded along
// with the error so that the order of the two is tested on the widgets too.
TEST_F(MeetingFieldTest, TheReconnectRowSendsItsActionAndWaitsWhileAReconnectRuns) {
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "running" : "idle");
    actions.clear();
    Stage stage(pageWith([&](PlannerFeature::State& s) {
                  s.plannerMeetingSearchText = "ada";
                  s.plannerMeetingSuggestions = {ada};
                  s.plannerMeetingSearchError = AttendeeSearchError::needsReconnect;
                  s.isReauthenticatingPlannerGoogle = running;
                }),
                {1000, 700});
    settle();
    Field& field = stage.planner->meetingField();
    focusField(*stage.planner);
    ASSERT_TRUE(field.isListOpen());
    EXPECT_TRUE(rows(field).empty()) << "the reconnect row wins over the suggestions";
    QWidget& reconnect = UT::Harness::find(*field.list(), "Reconnect");
    EXPECT_EQ(reconnect.isEnabled(), !running);
    // Clicked in both rounds: Qt gives no mouse press to a disabled widget, so the running round
    // must leave the log at zero.
    UT::click(reconnect);
    settle();
    EXPECT_EQ(count("reconnectPlannerGoogleForPeopleTapped"), running ? 0 : 1);
    // Left out while a reconnect runs, because Tab passes over a disabled button.
    if (!running) {
      // A keyboard user reaches the button with Tab too.
      focusField(*stage.planner);
      ASSERT_TRUE(field.isListOpen());
      key(field.field(), Qt::Key_Tab);
      settle();
      // Looked up again, so the check doesn't rely on the earlier widget having outlived the tap.
      EXPECT_TRUE(UT::Harness::find(*field.list(), "Reconnect").hasFocus());
    }
  }
}

TEST_F(MeetingFieldTest, EscapeClosesTheListAndKeepsTheTextAndTheNextEditReopensIt) {
  Stage stage(pageWith([](PlannerFeature::State&) {}), {1000, 700});
  settle();
  Field& field = stage.planner->meetingField();
  focusField(*stage.planner);
  UT::type(field.field(), "a");
  settle();
  ASSERT_TRUE(field.isListOpen());
  key(field.field(), Qt::Key_Escape);
  settle();
  // The state still asks for a list here, with focus and the text "a", so the field has to
  // remember the dismissal by itself. The next keystroke, which makes the text "ad", ends it.
  EXPECT_FALSE(field.isListOpen());
  EXPECT_EQ(field.field().text(), "a");
  EXPECT_TRUE(field.field().hasFocus());
  UT::type(field.field(), "d");
  settle();
  EXPECT_TRUE(field.isListOpen());
}

TEST_F(MeetingFieldTest, APressOutsideClosesTheListAndStillActsWhileAPressInTheFieldKeepsIt) {
  Stage stage(pageWith([](PlannerFeature::State&) {}), {1000, 700});
  settle();
  Field& field = stage.planner->meetingField();
  focusField(*stage.planner);
  UT::type(field.field(), "a");
  settle();
  ASSERT_TRUE(field.isListOpen());
  UT::click(field.field());
  settle();
  EXPECT_TRUE(field.isListOpen()) << "a press in the field";
  // The list lies below the field, outside its rectangle, so it has to be recognised as part of
  // the field when presses are sorted into inside and outside.
  UT::click(*field.list());
  settle();
  EXPECT_TRUE(field.isListOpen()) << "a press in the list";
  // The layout selector's button, pressed while the list is open, opens its own panel as well.
  UT::click(stage.planner->layoutSelector().button());
  settle();
  EXPECT_FALSE(field.isListOpen());
  EXPECT_TRUE(stage.planner->layoutSelector().isSelected()) << "the press reached the button";
}

TEST_F(MeetingFieldTest, TheListFollowsTheFieldWhenTheToolbarLaysOutAnew) {
  Stage stage(pageWith([](PlannerFeature::State&) {}), {1000, 700});
  settle();
  Field& field = stage.planner->meetingField();
  focusField(*stage.planner);
  UT::type(field.field(), "a");
  settle();
  ASSERT_TRUE(field.isListOpen());
  // Works the expected corner out afresh at each call from where the field is at that moment, so
  // the same check serves before and after both moves.
  const auto aligned = [&] {
    const QPoint fieldAt = field.mapTo(&stage.window, QPoint(0, 0));
    const int x = std::min(fieldAt.x(), stage.window.width() - field.list()->width());
    return field.list()->geometry().topLeft() == QPoint(x, fieldAt.y() + field.height() + 8);
  };
  EXPECT_TRUE(aligned());
  const int before = field.list()->geometry().left();
  // The window widens: the toolbar's end, and the field with it, moves right.
  stage.window.resize(1100, 700);
  settle();
  ASSERT_TRUE(field.isListOpen());
  // The window grew from 1000 to 1100, so the list's left edge moves by exactly 100, whether it
  // follows the field or is held by the window's edge.
  EXPECT_EQ(field.list()->geometry().left(), before + 100);
  EXPECT_TRUE(aligned());
  // The page moves down and in inside the window, which keeps its size.
  stage.window.layout()->setContentsMargins(0, 30, 40, 0);
  // The margins go left, top, right, bottom: the page's top drops by 30 and its right edge comes
  // in by 40. The window gets no resize event this time, so a list that listened for that alone
  // would stay behind.
  settle();
  ASSERT_TRUE(field.isListOpen());
  EXPECT_TRUE(aligned());
}

// The typed text and the placeholder are drawn in resolved colours: after a live switch of the
// desktop's scheme they are those of a field made in the new scheme (the placeholder's grey is
// the same in both).
TEST_F(MeetingFieldTest, TheTextColoursFollowALiveSchemeSwitch) {
  // Hands the settings object the change as if the desktop had announced it, then lets the repaint
  // and restyling finish.
  const auto announce = [](unsigned scheme) {
    Platform::UI::DesktopSettings::shared().settingChanged("org.freedesktop.appearance", "color-scheme", QVariant(scheme));
    harness().settle();
  };
  const auto colours = [](Stage& stage) {
    const QPalette p = stage.planner->meetingField().field().palette();
    return std::pair{p.color(QPalette::Text), p.color(QPalette::PlaceholderText)};
  };
  announce(2);  // light
  // No appearance is passed, because the window has to take the desktop's scheme for the switch to
  // reach it.
  Stage stage(pageWith([](PlannerFeature::State&) {}), {900, 320}, std::nullopt);
  settle();
  const auto light = colours(stage);
  announce(1);  // dark
  const auto switched = colours(stage);
  // A page built after the switch supplies the expected colours, so the test holds no colour
  // values of its own.
  Stage fresh(pageWith([](PlannerFeature::State&) {}), {900, 320}, std::nullopt);
  settle();
  EXPECT_EQ(switched, colours(fresh));
  // Guards the comparison above: had neither page turned dark, both would still agree. The text
  // colour alone is compared, since the placeholder's doesn't change.
  EXPECT_NE(switched.first, light.first);
  // Zero means no preference. The settings object is shared, so leaving it on dark would affect
  // later tests.
  announce(0);
}

TEST_F(MeetingFieldTest, SnapshotsOfTheFieldAndItsListInLightAndDarkAtBothTextScales) {
  writeSnapshots();
  // One picture's starting point: how the state is seeded, whether an account is connected and
  // whether the field gets the focus.
  struct Case {
    const char* name;
    std::function<void(PlannerFeature::State&)> edit;
    bool account;
    bool focus;
  };
  const std::vector<Case> cases = {
      {"idle", [](PlannerFeature::State&) {}, true, false},
      {"searching", [](PlannerFeature::State& s) {
         s.plannerMeetingSearchText = "Ada";
         s.isSearchingPlannerPeople = true;
       }, true, true},
      {"suggestions", [](PlannerFeature::State& s) {
         s.plannerMeetingSearchText = "Ad";
         s.plannerMeetingSuggestions = {ada, adam, {"Adelheid von Wasserburg-Hohenstaufen", "adelheid.von.wasserburg@example.org", std::nullopt}};
       }, true, true},
      {"error", [](PlannerFeature::State& s) {
         s.plannerMeetingSearchText = "Ada";
         s.plannerMeetingSearchError = AttendeeSearchError::generic;
       }, true, true},
      {"reconnect", [](PlannerFeature::State& s) {
         s.plannerMeetingSearchText = "Ada";
         s.plannerMeetingSearchError = AttendeeSearchError::needsReconnect;
       }, true, true},
      {"prompt", [](PlannerFeature::State& s) { s.plannerMeetingSearchText = "Zyx"; }, true, true},
      {"no-account", [](PlannerFeature::State& s) { s.plannerMeetingSearchText = "Ada"; }, false, true},
  };
  Platform::Shared factor(ZelCore::fontFactor);
  // Two scales, two appearances and seven cases make 28 pictures.
  for (const double scale : {1.0, 1.4}) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        factor.set(scale);
        // Starts from an empty context each time, or the account of an earlier case would still be
        // there for "no-account".
        Platform::Shared(SharedKeys::plannerMeetingContext).set(PlannerMeetingContextState{});
        if (c.account) connectAccount();
        Stage stage(pageWith(c.edit), {900, 320}, appearance);
        settle();
        if (c.focus) {
          stage.planner->meetingField().field().setFocus(Qt::MouseFocusReason);  // as a click: no text selected
          settle();
        }
        Field& field = stage.planner->meetingField();
        // Each focused case also seeds a text, so the list is open exactly when the field has the
        // focus.
        EXPECT_EQ(field.isListOpen(), c.focus);
        EXPECT_EQ(field.width(), static_cast<int>(Field::fieldWidth)) << "the width holds at every text scale";
        if (field.list() != nullptr) {
          EXPECT_EQ(field.list()->width(), static_cast<int>(Field::listWidth + 16));
        }
        // Case, appearance and scale all go into the name, as in "meeting-field-idle-light-1.0",
        // so no picture overwrites another.
        const std::string name = std::string("meeting-field-") + c.name + "-" +
                                 (appearance == Appearance::light ? "light" : "dark") + "-" +
                                 (scale == 1.0 ? "1.0" : "1.4");
        EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, name)));
      }
    }
  }
  // The factor is shared, so the larger text would otherwise last into later tests.
  factor.set(1.0);
}

}  // namespace
}  // namespace Vorna::Testing
