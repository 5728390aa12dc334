/*
 * Opens the recurrence menu through a real selector button and checks its rows, its subtitles and
 * the rules it hands back. The stage shows a window, clicks the button and records the menu's
 * callbacks in its own fields. Because a choice closes the panel, a test has to open it again and
 * fetch the menu anew before the next click. Dates are built for Berlin and the menu gets a
 * matching calendar, so weekday and day of month do not depend on the machine's time zone.
 */
#include <gmock/gmock.h>

#include <QVBoxLayout>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Planner/EventEditor/MacEventRecurrenceMenuView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna::Testing {
namespace {

using Frequency = ZelCore::Recurrence::Frequency;
using Menu = MacEventRecurrenceMenuView;
using ZelCore::Recurrence;

const std::vector<Frequency> quick{Frequency::daily, Frequency::weekly, Frequency::monthly, Frequency::yearly};

// The menu inside the selector panel of a repeat button, as the event form opens it.
struct EventMenuStage {
  QWidget window;
  // Owned by the window, to which the layout hands it as a child; this pointer is just for access.
  ZelSelectorButton* selector = nullptr;
  std::vector<Recurrence> quickRules;
  int custom = 0;
  int cleared = 0;

  EventMenuStage(Platform::Date anchor, bool hasRecurrence) {
    auto* layout = new QVBoxLayout(&window);
    // The content builder captures this stage and the callbacks write into it, so the stage must
    // stay where it was constructed.
    selector = new ZelSelectorButton({.button = {.icon = "repeat", .title = "Repeat"},
                                      .selectorContent = [this, anchor, hasRecurrence] {
                                        return std::make_unique<Menu>(Menu::Props{
                                            .quickFrequencies = quick,
                                            .anchorDate = anchor,
                                            .hasRecurrence = hasRecurrence,
                                            .onQuickSelected = [this](Recurrence r) { quickRules.push_back(std::move(r)); },
                                            .onCustomSelected = [this] { ++custom; },
                                            .onClearSelected = [this] { ++cleared; },
                                            .calendar = berlin()});
                                      }});
    layout->addWidget(selector, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
    harness().show(window, {420, 460});
    // The panel is already open when the constructor returns, so a test's first choice needs no
    // open() of its own.
    open();
  }
  // Meant for a closed panel; the settling lets the panel's content appear before menu() looks for
  // it.
  void open() {
    Platform::UI::Testing::click(selector->button());
    harness().settle();
  }
  // The panel's content may be the menu itself or a widget around it, so both are tried. A missing
  // panel or menu throws with a reason instead of giving a null pointer. Use the reference for the
  // current opening only.
  Menu& menu() const {
    QWidget* content = selector->panelContent();
    if (content == nullptr) throw std::runtime_error("the selector panel is closed");
    if (auto* m = qobject_cast<Menu*>(content)) return *m;
    auto* m = content->findChild<Menu*>();
    if (m == nullptr) throw std::runtime_error("no menu in the selector panel");
    return *m;
  }
};

struct EventRecurrenceMenu : ::testing::Test {
  EventRecurrenceMenu() { loadEnglishStrings(); }
};

TEST_F(EventRecurrenceMenu, SubtitlesFollowTheAnchorAndTheClearRowTheRepetition) {
  // Wednesday 15 March 2023.
  for (const bool repeats : {false, true}) {
    SCOPED_TRACE(repeats ? "repeats" : "does not repeat");
    EventMenuStage stage(berlinTime(2023, 3, 15, 9), repeats);
    ASSERT_TRUE(stage.selector->isSelected());
    Menu& menu = stage.menu();
    std::vector<std::string> titles;
    for (auto* row : menu.shownRows()) titles.push_back(row->props().title.key);
    // The four quick rows in the order of the list passed in, then the custom row. The clear row
    // comes last, and only when the event repeats, together with the divider.
    std::vector<std::string> expected{"Every day", "Every week", "Every month", "Every year", "Custom..."};
    if (repeats) expected.push_back("Does not repeat");
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(menu.showsDivider(), repeats);
    EXPECT_EQ(menu.clearRow()->isVisible(), repeats);
    EXPECT_FALSE(menu.quickRow(Frequency::daily)->props().subtitle.has_value());
    // Dereferences the subtitle, so it is for the weekly, monthly and yearly rows; the daily row
    // has none, as checked above.
    const auto shown = [&](Frequency f) { return QString::fromStdString(*menu.quickRow(f)->props().subtitle->localizedText()); };
    EXPECT_EQ(shown(Frequency::weekly), "Every Wednesday");
    EXPECT_EQ(shown(Frequency::monthly), "On the 15th");
    EXPECT_EQ(shown(Frequency::yearly), "On March 15th");
  }
}

// The stage is built with a recurrence because the clear row, clicked near the end, is shown only
// then.
TEST_F(EventRecurrenceMenu, QuickRulesAreAnchoredAndEveryChoiceClosesThePanel) {
  // Friday 31 January 2025: a monthly rule on day 31, a weekly one on Friday alone.
  EventMenuStage stage(berlinTime(2025, 1, 31, 9), true);
  Platform::UI::Testing::click(*stage.menu().quickRow(Frequency::monthly));
  harness().settle();
  // The click on the monthly row alone closed the panel, hence the open() before the next one.
  EXPECT_FALSE(stage.selector->isSelected());
  stage.open();
  Platform::UI::Testing::click(*stage.menu().quickRow(Frequency::weekly));
  harness().settle();
  ASSERT_EQ(stage.quickRules.size(), 2u);
  const Recurrence& monthly = stage.quickRules[0];
  EXPECT_EQ(monthly.frequency, Frequency::monthly);
  EXPECT_EQ(monthly.interval(), 1);
  // The day is taken from the anchor as it is: 31 January gives day 31, not the last day of a
  // shorter month.
  EXPECT_EQ(monthly.monthly, std::optional<Recurrence::MonthlyPattern>(Recurrence::MonthlyDayOfMonth{{31}}));
  const Recurrence& weekly = stage.quickRules[1];
  EXPECT_EQ(weekly.frequency, Frequency::weekly);
  EXPECT_EQ(weekly.interval(), 1);
  EXPECT_EQ(weekly.weeklyDays, std::set<ZelCore::Weekday>{ZelCore::Weekday::friday});

  // Custom first, then clear. Each must raise its own counter once and leave the two quick rules
  // recorded above as they were.
  for (const bool custom : {true, false}) {
    stage.open();
    Platform::UI::Testing::click(custom ? *stage.menu().customRow() : *stage.menu().clearRow());
    harness().settle();
    EXPECT_FALSE(stage.selector->isSelected());
  }
  EXPECT_EQ(stage.custom, 1);
  EXPECT_EQ(stage.cleared, 1);
  EXPECT_EQ(stage.quickRules.size(), 2u);
}

}  // namespace
}  // namespace Vorna::Testing
