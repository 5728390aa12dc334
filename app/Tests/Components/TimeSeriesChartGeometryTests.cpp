/*
 * Checks the arithmetic behind a time series chart without drawing anything: bucket identifiers,
 * the mapping from values to positions in the plot, the way back from an x position to a point,
 * and the separators and label positions. The last test covers the selection, which is matched to
 * points by bucket identifier and so can outlive a reload of the series. Expected numbers mostly
 * come from a 520 by 220 chart, whose plot spans x 8 to 512 and y 20 to 204.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/TimeSeriesChartGeometry.hpp"
#include "app/Sources/Components/TimeSeriesSelection.hpp"

using Vorna::TimeSeriesChartGeometry;
using Vorna::TimeSeriesPoint;
using Vorna::TimeSeriesRange;
using Vorna::TimeSeriesSelection;

namespace {

// Makes adjoining one-hour buckets, with value i in the bucket that starts at 3600 * i seconds.
// The identifiers therefore depend only on the position, and two series of different values share
// them.
std::vector<TimeSeriesPoint> series(const std::vector<double>& values) {
  std::vector<TimeSeriesPoint> points;
  for (std::size_t i = 0; i < values.size(); ++i) {
    points.push_back(TimeSeriesPoint::make(Platform::DateInterval(Platform::Date(3600.0 * static_cast<double>(i)), 3600), values[i]));
  }
  return points;
}

}  // namespace

TEST(TimeSeriesPoint, identifiersAreTheRoundedSecondsOfTheEnds) {
  // Halves round away from zero: 0.5 becomes 1 and -0.5 becomes -1. In the last case the end,
  // -0.1, must be written "0" and not "-0".
  const std::pair<Platform::DateInterval, const char*> cases[] = {
      {Platform::DateInterval(Platform::Date(0), 3600), "0-3600"},
      {Platform::DateInterval(Platform::Date(-3600), 3600), "-3600-0"},
      {Platform::DateInterval(Platform::Date(0.5), 10), "1-11"},
      {Platform::DateInterval(Platform::Date(-0.5), 0.4), "-1-0"},
  };
  for (const auto& [interval, id] : cases) EXPECT_EQ(TimeSeriesPoint::identifier(interval), id);
  EXPECT_EQ(TimeSeriesPoint::empty().id, "empty");
  EXPECT_EQ(Vorna::timeSeriesRange("month"), TimeSeriesRange::month);
  // The lookup is case-sensitive, and an unknown text gives no range.
  EXPECT_EQ(Vorna::timeSeriesRange("Month"), std::nullopt);
}

TEST(TimeSeriesChartGeometry, plotAreaPositionsAndScale) {
  const TimeSeriesChartGeometry chart{520, 220};
  // The insets take 16 from the width and 36 from the height, 20 of those above the plot.
  EXPECT_EQ(chart.plotRect(), (TimeSeriesChartGeometry::Rect{8, 20, 504, 184}));
  // A view smaller than its insets gets a plot of size zero, not a negative one.
  EXPECT_EQ((TimeSeriesChartGeometry{10, 30}.plotRect()), (TimeSeriesChartGeometry::Rect{8, 20, 0, 0}));

  // The scale leaves 15 percent above the largest value, so 2 gives 2.3 and that point lies at 204
  // - 184 * 2 / 2.3 = 44. With the scale at 1, the value 0.5 lies halfway up at 112, and -1 is
  // held at the bottom edge, 204.
  const struct {
    std::vector<double> values;
    double scaleMax;
    std::vector<TimeSeriesChartGeometry::Point> positions;
  } cases[] = {
      {{}, 1, {}},
      {{3}, 3.45, {{260, 20 + 184 - 184 / 1.15}}},       // one point: the plot's centre
      {{0, 0, 0}, 1, {{8, 204}, {260, 204}, {512, 204}}},  // all zero: flat on the bottom edge
      {{0.5, -1}, 1, {{8, 112}, {512, 204}}},             // small values keep the scale of 1
      {{2, 0}, 2.3, {{8, 204 - 184 * (2 / 2.3)}, {512, 204}}},
  };
  for (const auto& c : cases) {
    const auto points = series(c.values);
    EXPECT_DOUBLE_EQ(TimeSeriesChartGeometry::scaleMax(points), c.scaleMax);
    const auto positions = chart.chartPoints(points);
    // The loop below indexes both vectors, so a difference in length has to end the test first.
    ASSERT_EQ(positions.size(), c.positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
      EXPECT_DOUBLE_EQ(positions[i].x, c.positions[i].x) << i;
      EXPECT_NEAR(positions[i].y, c.positions[i].y, 1e-9) << i;
    }
  }

  SCOPED_TRACE("a view too small for a plot puts every point at its inset corner");
  for (const auto& p : TimeSeriesChartGeometry{16, 36}.chartPoints(series({1, 5, 2}))) {
    EXPECT_EQ(p, (TimeSeriesChartGeometry::Point{8, 20}));
  }
}

// The points are 126 apart, so the first midpoint is 8 + 63 = 71, which already belongs to index
// 1, while 322.9 stays just below the midpoint 323 and gives 2. Positions beyond either end go to
// the first or last point.
TEST(TimeSeriesChartGeometry, nearestIndexPicksTheLaterPointMidway) {
  const TimeSeriesChartGeometry chart{520, 220};  // 5 points: x = 8, 134, 260, 386, 512
  const struct {
    double x;
    int count;
    std::optional<int> index;
  } cases[] = {{100, 0, std::nullopt}, {-50, 1, 0},  {900, 1, 0}, {0, 5, 0},   {70, 5, 0},
               {71, 5, 1},           {323, 5, 3},  {322.9, 5, 2}, {999, 5, 4}, {260, 5, 2}};
  for (const auto& c : cases) EXPECT_EQ(chart.nearestIndex(c.x, c.count), c.index) << c.x << " of " << c.count;
  // This plot has no width, so all four points share one x and the spacing is zero; the answer
  // must still be a valid index.
  EXPECT_EQ((TimeSeriesChartGeometry{12, 100}.nearestIndex(11, 4)), 0);
}

TEST(TimeSeriesChartGeometry, separatorsBetweenBucketsAndTheLabelsClamp) {
  // A day is split every six buckets. Neither 0 nor 24 appears, as separators stand only between
  // two buckets.
  EXPECT_EQ(TimeSeriesChartGeometry::separatorIndices(TimeSeriesRange::day, 24), (std::vector<int>{6, 12, 18}));
  EXPECT_EQ(TimeSeriesChartGeometry::separatorIndices(TimeSeriesRange::week, 7), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(TimeSeriesChartGeometry::separatorIndices(TimeSeriesRange::month, 1), std::vector<int>{});
  EXPECT_EQ(TimeSeriesChartGeometry::separatorIndices(TimeSeriesRange::day, 0), std::vector<int>{});

  const TimeSeriesChartGeometry chart{520, 220};
  // The points are at 8, 260 and 512, and each separator lies midway between its neighbours: (8 +
  // 260) / 2 = 134.
  const auto xs = chart.separatorXs(TimeSeriesRange::year, chart.chartPoints(series({1, 2, 3})));
  EXPECT_EQ(xs, (std::vector<double>{134, 386}));

  // A label's centre keeps 56 from both sides, which limits it to 56 through 464 here.
  const std::pair<double, double> clamps[] = {{8, 56}, {260, 260}, {512, 464}};
  for (const auto& [x, centre] : clamps) EXPECT_EQ(chart.labelCentreX(x), centre);
  // The two limits cross at this width, and the upper one, 100 - 56 = 44, wins.
  EXPECT_EQ((TimeSeriesChartGeometry{100, 220}.labelCentreX(50)), 44);  // narrower than 112: W - 56
}

// The steps share one selection, so each depends on what the step before left in it.
TEST(TimeSeriesSelection, applyAndReconcile) {
  const auto points = series({1, 2, 3});
  std::optional<TimeSeriesPoint> selection;

  SCOPED_TRACE("apply: none to none and the same id again write nothing");
  EXPECT_FALSE(TimeSeriesSelection::applySelection(selection, std::nullopt));
  EXPECT_TRUE(TimeSeriesSelection::applySelection(selection, points[1]));
  // The copy keeps its identifier, so applying it counts as the same selection and the stored
  // value stays 2 despite the new 9.
  TimeSeriesPoint sameBucket = points[1];
  sameBucket.value = 9;
  EXPECT_FALSE(TimeSeriesSelection::applySelection(selection, sameBucket));
  EXPECT_EQ(selection->value, 2);
  EXPECT_EQ(TimeSeriesSelection::selectedIndex(points, selection), 1);

  SCOPED_TRACE("reconcile: equal keeps, a new value refreshes silently, a gone id clears");
  using R = TimeSeriesSelection::Reconciled;
  EXPECT_EQ(TimeSeriesSelection::reconcileSelection(selection, points), R::unchanged);
  auto revalued = points;
  revalued[1].value = 7;
  // Unlike applying, reconciling takes over the new value of a bucket that is still there.
  EXPECT_EQ(TimeSeriesSelection::reconcileSelection(selection, revalued), R::refreshed);
  EXPECT_EQ(selection->value, 7);
  // Only the bucket "0-3600" is left, and the selected one was "3600-7200".
  const auto moved = series({1});
  EXPECT_EQ(TimeSeriesSelection::reconcileSelection(selection, moved), R::cleared);
  EXPECT_EQ(selection, std::nullopt);
  EXPECT_EQ(TimeSeriesSelection::reconcileSelection(selection, {}), R::unchanged);
  EXPECT_EQ(TimeSeriesSelection::selectedIndex(points, selection), std::nullopt);
}
