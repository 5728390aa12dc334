/*
 * These tests drive the recurrence preset list as a user meets it, inside a selector button's
 * panel over a test store. The stage opens the panel by a click, after which the tests look rows
 * up by preset key and compare titles, subtitles and the mark with the state given. A tap or key
 * press has to arrive in the store as an action, which the test then takes out with the state
 * change it expects. Since choosing closes the panel, it must be opened again before the next row
 * can be looked up. The last test writes one image per appearance.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/PickerListView.hpp"
#include "app/Sources/Components/RecurrenceSelectionView.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/Components/RecurrencePresetsTestSupport.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Feature/TestStore.hpp"

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using Feature = RecurrenceSelectionFeature;
using View = RecurrenceSelectionView;

// The list inside a selector panel, as an editor opens it.
struct ListStage {
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  ZelSelectorButton* selector = nullptr;

  // The panel's content is built by a closure holding its own copy of the store handle, so each
  // view it makes talks to the store of the test. The window is shown before open(), because the
  // click needs a visible button.
  ListStage(Platform::Store<Feature> store, ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    selector = new ZelSelectorButton({.button = {.icon = "repeat", .title = "Repeat"},
                                      .selectorContent = [store] { return std::make_unique<View>(View::Props{store}); }});
    layout->addWidget(selector, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
    harness().show(window, {420, 380});
    open();
  }
  void open() {
    UI::Testing::click(selector->button());
    harness().settle();
  }
  // Searches the panel's current content on each call and dereferences the result unchecked, so
  // call it only while the panel is open. Don't keep the reference across a choice, which closes
  // the panel.
  View& view() const { return *selector->panelContent()->findChild<View*>(); }
};

class RecurrenceSelection : public RecurrencePresetsTest {
 protected:
  // Goes through the rows in the list's own key order, so comparing the result also checks the
  // order. Titles are read as their localisation keys, not as painted text.
  static std::vector<std::string> rowTexts(const View& view, bool subtitles) {
    std::vector<std::string> out;
    for (const auto& key : view.list().keys()) {
      const auto& props = view.list().row(key)->props();
      out.push_back(subtitles ? subtitleOf(props) : props.title.key);
    }
    return out;
  }
};

TEST_F(RecurrenceSelection, FourRowsTheirSubtitlesAndTheMark) {
  struct Row {
    const char* name;
    std::optional<std::string> selected;
    std::optional<Platform::Date> start;
    std::vector<std::string> subtitles;
    std::optional<std::string> marked;
  };
  const auto march3 = berlinTime(2026, 3, 3, 9);  // a Tuesday
  // The mark ignores the case of the first letter: "weekly" from a task and "Yearly" from a tap
  // both find their row. "Custom..." is a valid selection without a row here, so nothing is
  // marked. Subtitles depend on the start date and not on the selection, and the daily row keeps
  // "-" even with a date.
  const Row rows[] = {
      {"no rule, no start date", std::nullopt, std::nullopt, {"-", "-", "-", "-"}, std::nullopt},
      {"weekly, as the task's frequency", "weekly", march3, {"-", "On Tuesday", "On the 3rd", "On March 3rd"}, "Weekly"},
      {"yearly, as tapped", "Yearly", march3, {"-", "On Tuesday", "On the 3rd", "On March 3rd"}, "Yearly"},
      {"custom: no row of the list", "Custom...", march3, {"-", "On Tuesday", "On the 3rd", "On March 3rd"}, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::TestStore<Feature> store(Feature::State(row.selected, row.start));
    ListStage stage(store.store());
    View& view = stage.view();
    EXPECT_EQ(view.list().keys(), (std::vector<std::string>{"Daily", "Weekly", "Monthly", "Yearly"}));
    EXPECT_EQ(rowTexts(view, false), (std::vector<std::string>{"Every day", "Every week", "Every month", "Every year"}));
    EXPECT_EQ(rowTexts(view, true), row.subtitles);
    for (const auto& key : view.list().keys()) {
      // An empty `marked` equals no key, so in those cases every row is expected to be unmarked.
      EXPECT_EQ(view.list().row(key)->props().isSelected, row.marked == key) << key;
    }
  }
}

TEST_F(RecurrenceSelection, ATapOrAKeySendsThePresetAndClosesThePanel) {
  Platform::TestStore<Feature> store(Feature::State(std::string("weekly"), std::nullopt));
  ListStage stage(store.store());
  UI::Testing::click(*stage.view().list().row("Monthly"));
  store.receiveFromView(Feature::IntervalButtonTapped{"Monthly"}, [](auto& s) { s.selectedInterval = "Monthly"; });
  harness().settle();
  EXPECT_FALSE(stage.selector->isSelected());

  // Tapping the marked row sends again and changes nothing.
  stage.open();
  // The row is looked up afresh through the reopened panel. Passing no state change to
  // receiveFromView below says that the state must stay at "Monthly".
  UI::Testing::click(*stage.view().list().row("Monthly"));
  store.receiveFromView(Feature::IntervalButtonTapped{"Monthly"});
  harness().settle();

  // The arrows move between the rows; Return chooses as a click does.
  stage.open();
  PickerButton* daily = stage.view().list().row("Daily");
  daily->setFocus();
  QTest::keyClick(daily, Qt::Key_Down);
  harness().settle();
  // Down has moved the focus from "Daily" to "Weekly", so Return goes to whichever widget now has
  // the focus; sent to `daily`, it would choose the wrong row.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  store.receiveFromView(Feature::IntervalButtonTapped{"Weekly"}, [](auto& s) { s.selectedInterval = "Weekly"; });
  harness().settle();
  EXPECT_FALSE(stage.selector->isSelected());
}

TEST_F(RecurrenceSelection, SnapshotsInLightAndDark) {
  // An unset or empty variable gets a folder beside the test program; a folder chosen by the
  // caller is kept.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/components").toLocal8Bit());
  }
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    Platform::TestStore<Feature> store(Feature::State(std::string("weekly"), berlinTime(2026, 3, 3, 9)));
    ListStage stage(store.store(), appearance);
    const std::string name = std::string("recurrence-presets-") + (appearance == ZelCore::Appearance::light ? "light" : "dark");
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, name)));
  }
}

}  // namespace
}  // namespace Vorna::Testing
