/*
 * Shows the display option selector in a test harness and checks its row texts, its marks and what
 * choosing a row does. The fixture fixes time zone, language and date first, because the expected
 * weekday and date range depend on them. The stored option is the state that view and tests share:
 * a test writes the key or activates a row, calls settle() so the change reaches the view, then
 * compares marked() or the stored text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Today/TodayDisplayOptionSelectorView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/UI/Transaction.hpp"

namespace Vorna::Testing {
namespace {

namespace UT = Platform::UI::Testing;
using Option = TodayDisplayOption;

// Friday 28 March 2025 in Berlin, in English: the coming week runs into April.
struct DisplayOptionSelectorTest : Platform::FeatureTest {
  DisplayOptionSelectorTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(berlinTime(2025, 3, 28, 9)));
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~DisplayOptionSelectorTest() override {
    Platform::TimeZone::setProcessDefault(std::nullopt);
    Platform::Locale::setProcessDefault(std::nullopt);
  }
  void settle() {
    loop.runUntilIdle();  // change signals reach the view on the main actor
    harness().settle();
  }
  // Reads the mark off each row, so a missing, doubled or misplaced mark gives a different list.
  // The result follows the order of allTodayDisplayOptions.
  static std::vector<Option> marked(const TodayDisplayOptionSelectorView& view) {
    std::vector<Option> out;
    for (Option option : allTodayDisplayOptions) {
      if (view.row(option).mark() == std::optional<std::string>("checkmark.circle.fill")) out.push_back(option);
    }
    return out;
  }
};

TEST_F(DisplayOptionSelectorTest, RowsShowEachOptionWithItsDatesAndMarkTheStoredOne) {
  TodayDisplayOptionSelectorView view({});
  harness().show(view, {320, 400});
  std::vector<std::string> titles;
  std::vector<std::optional<std::string>> subtitles;
  for (Option option : allTodayDisplayOptions) {
    const PickerButton& row = view.row(option);
    titles.push_back(row.props().title.key);
    subtitles.push_back(row.props().subtitle ? std::optional(row.props().subtitle->key) : std::nullopt);
    EXPECT_FALSE(row.props().isInsideOverlay);
    EXPECT_FALSE(row.props().multiSelect);
  }
  EXPECT_THAT(titles, testing::ElementsAre("Today", "Tomorrow", "This Week", "Overdue", "All Tasks"));
  // With the date fixed at Friday 28 March, tomorrow is Saturday and the week's text names both
  // ends, 28 March and seven days later, 4 April. Rows without a date have no subtitle at all, not
  // an empty one.
  EXPECT_THAT(subtitles, testing::ElementsAre(std::nullopt, "Saturday", "28 March - 4 April", std::nullopt, std::nullopt));
  // Rows stand in order, 12 points apart.
  EXPECT_EQ(view.row(Option::tomorrow).geometry().top() - view.row(Option::today).geometry().bottom() - 1,
            TodayDisplayOptionSelectorView::rowSpacing);

  EXPECT_EQ(marked(view), std::vector<Option>{Option::today});  // nothing stored yet
  Platform::Shared stored(SharedKeys::selectedTodayDisplayOption);
  struct Row {
    const char* name;
    std::string text;
    std::vector<Option> marked;
  };
  // The rows run in order on one view, so each also checks that the earlier mark goes away:
  // "Today" has to clear the mark that "thisWeek" set.
  for (const Row& row : std::vector<Row>{{"a raw value", "thisWeek", {Option::thisWeek}},
                                         {"a title is no raw value", "Today", {}},
                                         {"letter case counts", "ThisWeek", {}},
                                         {"back to a raw value", "allTasks", {Option::allTasks}}}) {
    SCOPED_TRACE(row.name);
    stored.set(row.text);
    settle();
    EXPECT_EQ(marked(view), row.marked);
  }
}

TEST_F(DisplayOptionSelectorTest, ChoosingTellsTheOwnerFirstThenStoresTheOptionInOneAnimation) {
  Platform::Shared stored(SharedKeys::selectedTodayDisplayOption);
  stored.set(std::string("Today"));  // names no option
  std::vector<std::string> seenByOwner;
  std::vector<std::optional<Platform::Animation>> animations;
  // Reads the stored text and the current transaction during the call itself; after the click both
  // could already have changed.
  TodayDisplayOptionSelectorView view({.onSelect = [&] {
    seenByOwner.push_back(stored.value());
    animations.push_back(Platform::UI::Transaction::current().animation);
  }});
  harness().show(view, {320, 400});

  UT::click(view.row(Option::thisWeek));
  settle();
  EXPECT_EQ(stored.value(), "thisWeek");
  EXPECT_EQ(marked(view), std::vector<Option>{Option::thisWeek});
  // The row already chosen still tells the owner.
  UT::click(view.row(Option::thisWeek));
  settle();
  // Return on a focused row chooses it.
  view.row(Option::overdue).setFocus();
  // sendEvent delivers the key directly and returns once it is handled, so the event can live on
  // the stack.
  QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&view.row(Option::overdue), &ret);
  settle();
  EXPECT_EQ(stored.value(), "overdue");
  // Each entry is the text from before that choice's write: the click on This Week still sees
  // "Today", and Return on Overdue still sees "thisWeek".
  EXPECT_THAT(seenByOwner, testing::ElementsAre("Today", "thisWeek", "thisWeek"));
  // Each() would also pass on an empty list; the three entries checked above, pushed in the same
  // callback, rule that out.
  EXPECT_THAT(animations, testing::Each(testing::Optional(Platform::Animation::spring(0.5, 1.0, 0))));
  EXPECT_TRUE(view.isVisible());  // it closes nothing by itself
}

}  // namespace
}  // namespace Vorna::Testing
