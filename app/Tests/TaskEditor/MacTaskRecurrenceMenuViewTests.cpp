/*
 * Drives the repeat menu the way a user reaches it, by clicking a selector button in a shown
 * window, and checks its rows, summaries, actions and pictures. A test makes an editor store for a
 * task and hands it to a MenuStage, which shows the window and opens the panel; the menu is then
 * read or clicked through that panel. Clicks travel from the view to the store, where the test
 * takes the action and its follow-up, and the event loop has to settle before the panel's state is
 * checked.
 */
#include <gmock/gmock.h>

#include <QFile>
#include <QPainter>
#include <QVBoxLayout>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/TaskEditor/MacTaskRecurrenceMenuView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestSupport.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"

namespace Vorna::Testing {
namespace {

using Frequency = ZelCore::Recurrence::Frequency;
using ZelCore::Recurrence;
using ZelCore::TaskDo;
using Menu = MacTaskRecurrenceMenuView;

// The order matters: subtitles() walks this list, so the expected summaries are given as daily,
// weekly, monthly, yearly.
const std::vector<Frequency> quick{Frequency::daily, Frequency::weekly, Frequency::monthly, Frequency::yearly};

// The menu as the editor shows it: inside a selector panel opened from a button of a window on
// the appearance's background.
struct MenuStage {
  // Paints the appearance's background, as the editor's surface does.
  struct Window final : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter(this).fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), Theme::appearanceOf(this)));
    }
  } window;
  // Not owned here: adding it to the window's layout makes the window its parent, which deletes
  // it.
  ZelSelectorButton* selector = nullptr;
  int customCalls = 0;
  // Noted inside the custom callback, because by the time a test can look the panel has already
  // closed.
  bool panelOpenAtCustom = false;

  MenuStage(Platform::Store<TaskEditorFeature> store, ZelCore::Appearance appearance = ZelCore::Appearance::light) {
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    // The content callbacks capture `this` and run long after the constructor, so a stage has to
    // stay at the address where it was built. The store is captured by value.
    selector = new ZelSelectorButton(
        {.button = {.icon = "repeat", .title = "Repeat"},
         .selectorContent = [this, store] {
           return std::make_unique<Menu>(Menu::Props{.quickFrequencies = quick,
                                                     .onCustomSelected =
                                                         [this] {
                                                           ++customCalls;
                                                           panelOpenAtCustom = selector->isSelected();
                                                         },
                                                     .store = store});
         }});
    layout->addWidget(selector, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
    harness().show(window, {420, 460});
    open();
  }
  // Also reopens the panel in the action test, which first makes sure that it is closed.
  void open() {
    Platform::UI::Testing::click(selector->button());
    harness().settle();
    harness().settle();
  }
  // Finds the menu in the open panel on each call, so don't keep the reference once the panel
  // closes. The content itself is tried first because findChild looks only at descendants. A
  // closed panel or a missing menu throws, which ends the test with a message instead of a null
  // access.
  Menu& menu() const {
    QWidget* content = selector->panelContent();
    if (content == nullptr) throw std::runtime_error("the selector panel is closed");
    if (auto* m = dynamic_cast<Menu*>(content)) return *m;
    auto* m = content->findChild<Menu*>();
    if (m == nullptr) throw std::runtime_error("no menu in the selector panel");
    return *m;
  }
};

struct RecurrenceMenuView : TaskEditorTest {
  RecurrenceMenuView() { loadEnglishStrings(); }
  // Gives one entry for each quick frequency; nullopt means the row has no subtitle, as is
  // expected of the daily one.
  static std::vector<std::optional<std::string>> subtitles(const Menu& menu) {
    std::vector<std::optional<std::string>> out;
    for (const auto frequency : quick) {
      const auto& s = menu.quickRow(frequency)->props().subtitle;
      out.push_back(s ? std::optional(s->key) : std::nullopt);
    }
    return out;
  }
};

TEST_F(RecurrenceMenuView, TheClearRowShowsOnlyWhileTheTaskRepeatsAndNoRowIsMarked) {
  struct Row {
    const char* name;
    std::optional<bool> isRepeating;
    std::optional<Recurrence> recurrence;
    bool showsClear;
  };
  // The repeating flag is what brings the row up: true without a rule is enough, while false and
  // an absent flag both hide it.
  const Row rows[] = {
      {"no rule, not repeating", false, std::nullopt, false},
      {"no rule, flag absent", std::nullopt, std::nullopt, false},
      {"flag without a rule", true, std::nullopt, true},
      {"weekly rule", true, Recurrence(Frequency::weekly, 1, {ZelCore::Weekday::saturday}), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TaskDo task = makeTask();
    task.isRepeating = row.isRepeating;
    task.recurrence = row.recurrence;
    auto store = editor(task);
    MenuStage stage(store.store());
    ASSERT_TRUE(stage.selector->isSelected());
    Menu& menu = stage.menu();
    EXPECT_EQ(menu.showsClearRow(), row.showsClear);
    std::vector<std::string> titles;
    for (auto* r : menu.rows()) {
      // rows() may include hidden rows, so the titles are gathered from visible ones to match what
      // the user sees.
      if (!r->isVisible()) continue;
      titles.push_back(r->props().title.key);
      // Holds for the weekly row too when the task already has a weekly rule.
      EXPECT_EQ(r->mark(), std::nullopt) << r->props().title.key;
    }
    std::vector<std::string> expected{"Every day", "Every week", "Every month", "Every year", "Custom..."};
    if (row.showsClear) expected.push_back("Does not repeat");
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(menu.width(), Menu::menuWidth);
  }
}

TEST_F(RecurrenceMenuView, SummariesStartFromTheTasksEffectiveStartOrToday) {
  // Now is Saturday 29 March 2025, 10:00 in Berlin.
  struct Row {
    const char* name;
    std::optional<Platform::Date> start;
    bool includesTime;
    std::vector<std::optional<std::string>> expected;
  };
  const std::vector<std::optional<std::string>> today{std::nullopt, "Every Saturday", "On the 29th", "On March 29th"};
  // Whether a past start counts depends on its time. 20 March without a time gives way to today,
  // so the weekly summary says Saturday; 20 March at 9:00 with a time keeps its own day, a
  // Thursday. A later day such as 2 April is used even without a time.
  const Row rows[] = {
      {"no start date", std::nullopt, false, today},
      {"a past day without a time", berlinTime(2025, 3, 20, 0), false, today},
      {"a past time keeps its day", berlinTime(2025, 3, 20, 9), true,
       {std::nullopt, "Every Thursday", "On the 20th", "On March 20th"}},
      {"a later day", berlinTime(2025, 4, 2, 0), false, {std::nullopt, "Every Wednesday", "On the 2nd", "On April 2nd"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TaskDo task = makeTask();
    task.startDate = row.start;
    task.startDateIncludesTime = row.includesTime;
    auto store = editor(task);
    MenuStage stage(store.store());
    EXPECT_EQ(subtitles(stage.menu()), row.expected);
  }
}

TEST_F(RecurrenceMenuView, EachRowSendsItsActionOnceAndClosesThePanel) {
  TaskDo task = makeTask();
  auto store = editor(task);
  MenuStage stage(store.store());
  Platform::UI::Testing::click(*stage.menu().quickRow(Frequency::weekly));
  // receiveFromView takes the action sent by the click, and receive takes the one the feature
  // sends in reply, with the state change it must cause. The quick choice becomes a full rule
  // here: every week on Saturday, the weekday of the test's current date.
  store.receiveFromView(TaskEditorFeature::QuickRecurrenceSelected{Frequency::weekly});
  const Recurrence weekly(Frequency::weekly, 1, {ZelCore::Weekday::saturday});
  store.receive(TaskEditorFeature::SaveRepeatButtonTapped{weekly}, [&](auto& s) {
    s.task.isRepeating = true;
    s.task.recurrence = weekly;
  });
  harness().settle();
  EXPECT_FALSE(stage.selector->isSelected());

  // Reopened, the task now repeats: "Does not repeat" takes the rule away.
  stage.open();
  // Asserted, since the next line dereferences the clear row. The stage and store are the same as
  // before, so the row is there because of the weekly rule just set.
  ASSERT_TRUE(stage.menu().showsClearRow());
  Platform::UI::Testing::click(*stage.menu().clearRow());
  store.receiveFromView(TaskEditorFeature::ClearRecurrenceSelected{});
  store.receive(TaskEditorFeature::ClearRepeatButtonTapped{}, [](auto& s) {
    s.task.isRepeating = false;
    s.task.recurrence.reset();
  });
  harness().settle();
  EXPECT_FALSE(stage.selector->isSelected());

  // "Custom..." tells the host while the panel is still open, sends nothing, then closes it.
  stage.open();
  Platform::UI::Testing::click(*stage.menu().customRow());
  harness().settle();
  EXPECT_EQ(stage.customCalls, 1);
  EXPECT_TRUE(stage.panelOpenAtCustom);
  EXPECT_FALSE(stage.selector->isSelected());
}

TEST_F(RecurrenceMenuView, SnapshotsInLightAndDarkAtBothTextScales) {
  // Gives the pictures a folder beside the test program unless the variable already names one; an
  // empty value counts as unset.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/task-editor").toLocal8Bit());
  }
  TaskDo task = makeTask();
  task.isRepeating = true;
  task.recurrence = Recurrence(Frequency::weekly, 1, {ZelCore::Weekday::saturday});
  // The factor is shared beyond this test. It is set before each stage is built and put back to
  // 1.0 at the end, so later tests lay out at the normal size.
  Platform::Shared factor(ZelCore::fontFactor);
  for (const double scale : {1.0, 1.5}) {
    factor.set(scale);
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      auto store = editor(task);
      MenuStage stage(store.store(), appearance);
      // Appearance and scale both go into the name, as in "repeat-menu-dark-1.5", so the four
      // pictures don't overwrite each other.
      const std::string name = std::string("repeat-menu-") + (appearance == ZelCore::Appearance::light ? "light" : "dark") +
                               (scale > 1 ? "-1.5" : "-1.0");
      EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, name))) << name;
      // width() is a whole number, so menuWidth times 1.5 has to be one too for this to hold.
      EXPECT_EQ(stage.menu().width(), Menu::menuWidth * scale);  // no title cut at the larger text
    }
  }
  factor.set(1.0);
}

}  // namespace
}  // namespace Vorna::Testing
