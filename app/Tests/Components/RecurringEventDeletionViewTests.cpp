/*
 * These tests cover the dialog that asks which events of a series a deletion or an edit applies
 * to. A stage shows the dialog in its own window and records each reported option in order, so a
 * test can compare the whole sequence and not just the final choice. Taps and arrow keys are
 * played from a table, after which the dialog's selection, the rows' properties and the accessible
 * radio buttons must agree. Other tests compare the texts of the two modes, follow the icon's
 * bounce through its stages and write snapshots. The fixture loads the English strings first and
 * clears them at the end.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "app/Sources/Components/RecurringEventDeletionView.hpp"
#include "app/Sources/Components/RecurringOptionRow.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using Option = RecurringDeletionOption;
using ScopeMode = RecurringScopeMode;

// Owns the window, and through it the dialog, which the layout makes a child of the window; `view`
// is a plain pointer that is valid as long as the stage lives.
struct DialogStage {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  RecurringEventDeletionView* view = nullptr;
  std::vector<Option> reported;

  // With `report` false the callback stays unset, which shows the dialog without a listener.
  // Otherwise it captures the stage's address, and it can run before the constructor returns,
  // since the dialog reports its starting option on show; `reported` is a member initialised
  // before the body, so it is ready by then.
  DialogStage(ScopeMode mode, Option start, ZelCore::CalendarSource source = ZelCore::CalendarSource::appleCalendar(),
              ZelCore::Appearance appearance = ZelCore::Appearance::light, bool report = true) {
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    RecurringEventDeletionView::Props props{.eventSource = std::move(source), .mode = mode, .selectedOption = start};
    if (report) props.onSelectionChanged = [this](Option o) { reported.push_back(o); };
    view = new RecurringEventDeletionView(std::move(props));
    layout->addWidget(view);
    layout->addStretch();
    harness().show(window, {420, 400});
  }
};

class RecurringScopeDialog : public testing::Test {
 protected:
  RecurringScopeDialog() { loadEnglishStrings(); }
  ~RecurringScopeDialog() override {
    // A choice's bounce waits on the program's clock; a wait still running when the program ends
    // is reported as a leak, so each test lets its waits end.
    QTest::qWait(200);
    // The waits have to end before the flush, so that what they trigger is handled while the
    // strings are still loaded.
    harness().flush();
    Platform::StringCatalogue::clear();
  }
};

TEST_F(RecurringScopeDialog, ReportsTheChoiceOnShowAndAfterEveryTapOrArrow) {
  // A step is either a tap or a key press: {Option::allEvents} taps that row, while {std::nullopt,
  // Qt::Key_Up} presses Up.
  struct Step {
    std::optional<Option> tap;  // else the key
    int key = 0;
  };
  struct Row {
    const char* name;
    ScopeMode mode;
    Option start;
    std::vector<Step> steps;
    std::vector<Option> reported;  // the first is the report on show
    Option selected;
  };
  // Taps and arrows differ at the edges. Tapping the row already selected reports it again, so
  // allEvents appears twice. An arrow that can't move reports nothing: three Downs from the first
  // of three rows give the report on show plus two more, and the second Up from the middle adds
  // none.
  const Row rows[] = {
      {"delete: the start only", ScopeMode::delete_, Option::thisEvent, {}, {Option::thisEvent}, Option::thisEvent},
      {"delete: the selected row again", ScopeMode::delete_, Option::allEvents, {{Option::allEvents}},
       {Option::allEvents, Option::allEvents}, Option::allEvents},
      {"edit: two taps", ScopeMode::edit, Option::thisEvent, {{Option::thisAndFollowing}, {Option::allEvents}},
       {Option::thisEvent, Option::thisAndFollowing, Option::allEvents}, Option::allEvents},
      {"edit: down, down, down stops at the last", ScopeMode::edit, Option::thisEvent,
       {{std::nullopt, Qt::Key_Down}, {std::nullopt, Qt::Key_Down}, {std::nullopt, Qt::Key_Down}},
       {Option::thisEvent, Option::thisAndFollowing, Option::allEvents}, Option::allEvents},
      {"delete: up from the middle", ScopeMode::delete_, Option::thisAndFollowing, {{std::nullopt, Qt::Key_Up}, {std::nullopt, Qt::Key_Up}},
       {Option::thisAndFollowing, Option::thisEvent}, Option::thisEvent},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DialogStage stage(row.mode, row.start);
    stage.view->setFocus();
    for (const auto& step : row.steps) {
      if (step.tap) {
        UI::Testing::click(stage.view->row(*step.tap));
      } else {
        // Keys go to the dialog itself and not to a row, so it is the dialog that has to turn
        // arrows into a new selection.
        QTest::keyClick(stage.view, static_cast<Qt::Key>(step.key));
      }
      harness().settle();
    }
    EXPECT_EQ(stage.reported, row.reported);
    EXPECT_EQ(stage.view->selectedOption(), row.selected);
    for (const Option option : allRecurringDeletionOptions) {
      // The selection is checked twice for each option, in the row's properties and in the
      // accessibility tree, where the element is found by its visible title. A screen reader
      // depends on the second, which could go stale while the first is right.
      const auto& r = stage.view->row(option);
      EXPECT_EQ(r.props().isSelected, option == row.selected);
      const auto element = UI::Testing::accessibleElement(stage.window, r.titleText());
      EXPECT_EQ(element.state.checked, option == row.selected);
      EXPECT_EQ(element.role, QAccessible::RadioButton);
    }
  }
}

TEST_F(RecurringScopeDialog, TextsByModeTheSameOptionsForBothProvidersAndTheBounce) {
  for (const auto& source : {ZelCore::CalendarSource::appleCalendar(), ZelCore::CalendarSource::googleCalendar("a@example.com")}) {
    DialogStage del(ScopeMode::delete_, Option::thisEvent, source);
    DialogStage edit(ScopeMode::edit, Option::thisEvent, source);
    // An assertion that stops the test, because the code below goes on to look up a row for each
    // of the three options.
    ASSERT_EQ(del.view->rows().size(), 3u);
    EXPECT_NE(del.view->headerText(), edit.view->headerText());
    EXPECT_FALSE(del.view->headerText().startsWith("recurring_event"));  // a text, never its key
    // Titles name the same scope in both modes and must match; descriptions tell what will happen
    // to the events and must differ.
    for (const Option option : allRecurringDeletionOptions) {
      EXPECT_EQ(del.view->row(option).titleText(), edit.view->row(option).titleText());
      EXPECT_NE(del.view->row(option).descriptionText(), edit.view->row(option).descriptionText());
      EXPECT_FALSE(del.view->row(option).descriptionText().startsWith("recurring_event"));
    }
  }
  EXPECT_EQ(descriptionKey(Option::thisAndFollowing, ScopeMode::edit), "recurring_event.scope.this_and_following.edit_description");
  EXPECT_EQ(headerKey(ScopeMode::delete_), "recurring_event.scope.delete_header");

  // A newly chosen row bounces its icon and settles back; the chosen row tapped again does not.
  DialogStage stage(ScopeMode::delete_, Option::thisEvent, ZelCore::CalendarSource::appleCalendar(), ZelCore::Appearance::light, false);
  // This stage was built with no listener, so choose() must also work with the callback unset.
  auto& next = stage.view->row(Option::allEvents);
  stage.view->choose(Option::allEvents);
  harness().flush();
  // Read after flush() and before any wait, while the icon is still heading for its pressed scale.
  // The 300 ms wait that follows lets the return start, and settle() lets it finish, so that both
  // the target and the current scale are 1.0.
  EXPECT_DOUBLE_EQ(next.iconScaleTarget(), RecurringOptionRow::pressedIconScale);
  QTest::qWait(300);  // the way back waits on the program's clock
  harness().settle();
  EXPECT_DOUBLE_EQ(next.iconScaleTarget(), 1.0);
  EXPECT_DOUBLE_EQ(next.iconScale(), 1.0);
  stage.view->choose(Option::allEvents);
  harness().flush();
  // The target is checked at the same point as after the first choice, where a bounce would show;
  // 1.0 here means that none was started.
  EXPECT_DOUBLE_EQ(next.iconScaleTarget(), 1.0);
  EXPECT_EQ(next.iconTint(), Theme::resolve(ZelCore::DesignColor::customAccent(), ZelCore::Appearance::light));
  // The row that lost the selection must go back to the neutral tint, or two rows would look
  // chosen.
  EXPECT_EQ(stage.view->row(Option::thisEvent).iconTint(), Theme::resolve(ZelCore::DesignColor::neutral(), ZelCore::Appearance::light));
}

TEST_F(RecurringScopeDialog, SnapshotsOfBothModesInLightAndDark) {
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/components").toLocal8Bit());
  }
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    for (const auto mode : {ScopeMode::delete_, ScopeMode::edit}) {
      // The middle option is preselected, so each image shows a selected row between two
      // unselected ones. Two appearances and two modes give four files, such as
      // recurring-scope-delete-light.
      DialogStage stage(mode, Option::thisAndFollowing, ZelCore::CalendarSource::appleCalendar(), appearance);
      const std::string name = std::string("recurring-scope-") + (mode == ScopeMode::delete_ ? "delete-" : "edit-") +
                               (appearance == ZelCore::Appearance::light ? "light" : "dark");
      EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, name)));
    }
  }
}

}  // namespace
}  // namespace Vorna::Testing
