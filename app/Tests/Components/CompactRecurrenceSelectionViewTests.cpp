/*
 * Checks a compact list of recurrence presets in both directions: which rows, subtitles and mark a
 * state produces, and which action a click sends back. A test builds a store from a selected
 * interval and a start date, hands it to a stage that shows the list in a window, and looks rows
 * up by their entry names. Texts and marks are read from the rows' props, positions from their
 * geometry, which is why the list is shown before it is measured.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QPainter>
#include <QVBoxLayout>

#include "app/Sources/Components/CompactRecurrenceSelectionView.hpp"
#include "app/Sources/Components/PickerButton.hpp"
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
using View = CompactRecurrenceSelectionView;

// The list on an overlay panel of a window, where its rows belong (it brings no background).
struct CompactStage {
  // Stands in for the panel that normally lies behind the rows, painted around wherever the layout
  // has put the list.
  struct Window final : QWidget {
    // Borrowed from the stage. While it is null, painting stops after the background.
    QWidget* content = nullptr;
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      const auto appearance = Theme::appearanceOf(this);
      painter.fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), appearance));
      if (content == nullptr) return;
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(Theme::resolve(ZelCore::DesignColor::overlayBackground(), appearance));
      // The panel reaches 8 pixels past the list, inside the layout's margin of 24, so 16 stay
      // free between it and the window's top and side edges.
      painter.drawRoundedRect(QRectF(content->geometry()).adjusted(-8, -8, 8, 8), 12, 12);
    }
  } window;
  View* view = nullptr;

  explicit CompactStage(Platform::Store<Feature> store, ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(24, 24, 24, 24);
    view = new View({std::move(store)});
    // Set before the window is shown, so the first paint already has the panel.
    window.content = view;
    layout->addWidget(view);
    layout->addStretch();
    harness().show(window, {300, 420});
  }
};

class CompactRecurrenceSelection : public RecurrencePresetsTest {
 protected:
  // Reads one text from each row in entry order, so a whole column can be compared at once and a
  // swapped pair shows up. A title without localized text counts as empty.
  static std::vector<std::string> column(const View& view, bool subtitles) {
    std::vector<std::string> out;
    for (const auto& entry : view.entries()) {
      const auto& props = view.row(entry)->props();
      out.push_back(subtitles ? subtitleOf(props) : props.title.localizedText().value_or(""));
    }
    return out;
  }
};

// An entry is the name a row is looked up by, the title is what it shows: the entry "Weekly" reads
// "Every week". Only "Custom..." is the same in both.
TEST_F(CompactRecurrenceSelection, FiveRowsCustomLastTheirSubtitlesAndTheMark) {
  struct Row {
    const char* name;
    // May be in lower case, as a task's frequency is: "weekly" has to mark the entry "Weekly".
    std::optional<std::string> selected;
    std::optional<Platform::Date> start;
    std::vector<std::string> subtitles;
    std::optional<std::string> marked;
  };
  // The middle three subtitles derive from this one date: its weekday, its day of the month, and
  // its month with the day. Without a start date they are absent, and the daily and custom rows
  // have none in either case.
  const auto march3 = berlinTime(2026, 3, 3, 9);  // a Tuesday
  const Row rows[] = {
      {"no rule, no start date", std::nullopt, std::nullopt, {"-", "-", "-", "-", "-"}, std::nullopt},
      {"weekly, as the task's frequency", "weekly", march3, {"-", "On Tuesday", "On the 3rd", "On March 3rd", "-"}, "Weekly"},
      {"custom, as tapped", "Custom...", march3, {"-", "On Tuesday", "On the 3rd", "On March 3rd", "-"}, "Custom..."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::TestStore<Feature> store(Feature::State(row.selected, row.start));
    CompactStage stage(store.store());
    EXPECT_EQ(stage.view->entries(), (std::vector<std::string>{"Daily", "Weekly", "Monthly", "Yearly", "Custom..."}));
    EXPECT_EQ(column(*stage.view, false),
              (std::vector<std::string>{"Every day", "Every week", "Every month", "Every year", "Custom..."}));
    EXPECT_EQ(column(*stage.view, true), row.subtitles);
    for (const auto& entry : stage.view->entries()) {
      // An empty optional equals no string, so without a selection no row may be marked.
      EXPECT_EQ(stage.view->row(entry)->props().isSelected, row.marked == entry) << entry;
    }
    // One column: each row below the one before, all as wide as the list.
    for (std::size_t i = 1; i < stage.view->entries().size(); ++i) {
      const QRect above = stage.view->row(stage.view->entries()[i - 1])->geometry();
      const QRect below = stage.view->row(stage.view->entries()[i])->geometry();
      // The bottom of a QRect is its last row of pixels, so rows may touch but not overlap.
      EXPECT_GT(below.top(), above.bottom());
      EXPECT_EQ(below.width(), above.width());
    }
  }
}

// Each click is matched by one received action with the state change expected from it. The mark is
// read only after settling, when the list has taken in the new state.
TEST_F(CompactRecurrenceSelection, ATapSendsThePresetAndMovesTheMark) {
  Platform::TestStore<Feature> store(Feature::State(std::string("weekly"), std::nullopt));
  CompactStage stage(store.store());
  UI::Testing::click(*stage.view->row("Custom..."));
  store.receiveFromView(Feature::IntervalButtonTapped{"Custom..."}, [](auto& s) { s.selectedInterval = "Custom..."; });
  harness().settle();
  EXPECT_TRUE(stage.view->row("Custom...")->props().isSelected);
  EXPECT_FALSE(stage.view->row("Weekly")->props().isSelected);

  // The marked row again: sent, nothing changes.
  UI::Testing::click(*stage.view->row("Custom..."));
  // Without a change function, because the same interval is stored again and the state must stay
  // equal.
  store.receiveFromView(Feature::IntervalButtonTapped{"Custom..."});
  harness().settle();
}

TEST_F(CompactRecurrenceSelection, SnapshotsInLightAndDark) {
  // Keeps a folder chosen from outside and otherwise sets one beside the test program. It has to
  // come before the first snapshot.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/components").toLocal8Bit());
  }
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    // A fresh store and stage for each appearance, with a date given so that the subtitles are in
    // the picture.
    Platform::TestStore<Feature> store(Feature::State(std::string("weekly"), berlinTime(2026, 3, 3, 9)));
    CompactStage stage(store.store(), appearance);
    const std::string name = std::string("recurrence-presets-compact-") + (appearance == ZelCore::Appearance::light ? "light" : "dark");
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, name)));
  }
}

}  // namespace
}  // namespace Vorna::Testing
