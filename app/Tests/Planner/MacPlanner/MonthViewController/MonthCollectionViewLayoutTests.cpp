/*
 * Checks the geometry of the month grid: seven columns, one row per week, five weeks to the
 * visible height, and the way back from a rectangle, a height or a point to an index path.
 * prepare() has to run first, since without a row height the lookups answer nothing. It keeps its
 * cached sizes while the changes are small.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCollectionViewLayout.hpp"

using Vorna::MonthCollectionViewLayout;
using Platform::UI::IndexPath;

namespace {

TEST(MonthCollectionViewLayout, FitsFiveWeeksInTheVisibleHeight) {
  struct Row {
    const char* name;
    QSizeF bounds;
    double viewport;
    QSizeF cell;
  };
  // Margins of 12 above and below and 8 at either side come off first, then the result is rounded
  // down: (600 - 24) / 5 = 115.2 gives 115, and (700 - 16) / 7 = 97.7 gives 97. A negative width
  // becomes 0.
  for (const Row& row : std::vector<Row>{{"700 by 600", {700, 600}, 600, {97, 115}},
                                         {"too narrow", {10, 600}, 600, {0, 115}},
                                         {"too short: 35.2 is raised to 44", {700, 200}, 200, {97, 44}},
                                         {"no size", {-5, 0}, 0, {0, 44}}}) {
    SCOPED_TRACE(row.name);
    MonthCollectionViewLayout layout;
    layout.prepare(row.bounds, row.viewport, 420);
    EXPECT_EQ(layout.cellSize(), row.cell);
    EXPECT_EQ(layout.sectionStride(), row.cell.height());
  }
  MonthCollectionViewLayout layout;
  layout.prepare({700, 600}, 600, 420);
  EXPECT_EQ(layout.columnXPositions(), (std::vector<double>{8, 105, 202, 299, 396, 493, 590}));
  EXPECT_EQ(layout.contentSize(), QSizeF(700, 48324));
  EXPECT_EQ(layout.frame({3, 6}), QRectF(590, 357, 97, 115));
  // Changes of at most 0.5 points keep the cache (the section count is read only on a rebuild).
  layout.prepare({700.4, 599.6}, 600.5, 10);
  EXPECT_EQ(layout.contentSize(), QSizeF(700, 48324));
  // A full point away from the height of the last rebuild, so the section count of 10 is now read.
  // The row height stays 115, from (601 - 24) / 5 = 115.4.
  layout.prepare({700, 600}, 601, 10);
  EXPECT_EQ(layout.contentSize(), QSizeF(700, 10 * 115 + 24));
  EXPECT_FALSE(MonthCollectionViewLayout::shouldInvalidate({700, 600}, {700.5, 599.5}));
  EXPECT_TRUE(MonthCollectionViewLayout::shouldInvalidate({700, 600}, {700, 600.6}));
}

TEST(MonthCollectionViewLayout, AnswersForTheRowsNearARectAndThePointsInIt) {
  MonthCollectionViewLayout layout;
  EXPECT_TRUE(layout.itemsIn({0, 0, 700, 250}).empty()) << "nothing before a row height exists";
  EXPECT_EQ(layout.sectionIndex(100, 420), std::nullopt);
  layout.prepare({700, 600}, 600, 420);
  const auto items = layout.itemsIn({0, 0, 700, 250});
  // Row 2 begins at 12 + 2 * 115 = 242, so rows 0 to 2 touch the rectangle. Two more rows are
  // answered beyond it: 5 * 7 = 35 items.
  ASSERT_EQ(items.size(), 35U);
  EXPECT_EQ(items.front().path, (IndexPath{0, 0}));
  EXPECT_EQ(items.back().path, (IndexPath{4, 6}));
  EXPECT_EQ(layout.itemsIn({0, 115 * 418, 700, 400}).back().path, (IndexPath{419, 6}));
  // The rectangle begins exactly at the top of row 418, and the answer starts two rows before
  // that.
  EXPECT_EQ(layout.itemsIn({0, 115 * 418 + 12, 700, 50}).front().path, (IndexPath{416, 0}));

  MonthCollectionViewLayout hundred;
  hundred.prepare({700, 524}, 524, 420);
  ASSERT_EQ(hundred.sectionStride(), 100);
  // Heights outside the rows are pulled to the nearest one: 5 lies in the top margin and gives row
  // 0, and 1e9 below gives the last, 419.
  EXPECT_EQ(hundred.sectionIndex(5, 420), 0);
  EXPECT_EQ(hundred.sectionIndex(112, 420), 1);
  EXPECT_EQ(hundred.sectionIndex(1e9, 420), 419);
  EXPECT_EQ(hundred.itemAt({8 + 97 * 2 + 1, 12 + 100 * 7 + 50}), (IndexPath{7, 2}));
  EXPECT_EQ(hundred.itemAt({4, 50}), std::nullopt);
  EXPECT_EQ(hundred.itemAt({8 + 97 * 7 + 1, 50}), std::nullopt) << "the remainder right of the last column";
}

}  // namespace
