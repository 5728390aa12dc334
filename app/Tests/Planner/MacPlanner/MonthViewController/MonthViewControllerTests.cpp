#include <gtest/gtest.h>

#include <QKeyEvent>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekdayHeaderView.hpp"
#include "app/Tests/Planner/MacPlanner/MonthViewController/MonthGridStage.hpp"

namespace Vorna::MonthTesting {
namespace {

using Platform::UI::Testing::click;

TEST_F(MonthGridStage, OpensOnTheCurrentMonthWithItsFirstWeekAtTheTopAndReportsIt) {
  make();
  EXPECT_EQ(stride(), 135);  // (700 − 24) / 5, rounded down
  EXPECT_EQ(grid->topSection(), MonthViewController::baseSection);
  EXPECT_EQ(grid->contentOffset(), 12 + 210 * 135);
  EXPECT_EQ(topWeek(), "02-23");  // the Sunday before 1 March 2025
  ASSERT_TRUE(grid->displayedMonthStart());
  EXPECT_EQ(*grid->displayedMonthStart(), day(3, 1));
  ASSERT_EQ(recorder->months.size(), 1u);
  EXPECT_EQ(recorder->months[0].start, day(3, 1));
  ASSERT_EQ(recorder->fetches.size(), 1u) << "the month is asked for once";
  EXPECT_EQ(recorder->fetches[0], day(3, 1));
  // Rows 210 to 215 meet the viewport (the last by 25 points), and the layout adds two above and
  // below: ten rows of cells exist, no more.
  const auto made = grid->collectionView().visibleItemPaths();
  EXPECT_EQ(made.size(), 10u * 7);
  EXPECT_EQ(made.front(), (IndexPath{208, 0}));
  EXPECT_EQ(made.back(), (IndexPath{217, 6}));
  ASSERT_NE(grid->cell({210, 3}), nullptr);
  EXPECT_EQ(grid->cell({210, 3})->dayLabelText(), "26");
  EXPECT_EQ(grid->cell({210, 6})->dayLabelText(), "Mar 1");
  EXPECT_EQ(grid->cell({212, 3})->todayText(), "12");
  const auto& labels = grid->weekdayHeader().labels();
  EXPECT_EQ(labels[0], "Sun");
  EXPECT_EQ(labels[6], "Sat");
}

}  // namespace
}  // namespace Vorna::MonthTesting
