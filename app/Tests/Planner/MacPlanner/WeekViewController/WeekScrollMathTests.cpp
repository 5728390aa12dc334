/*
 * Pins down the scroll arithmetic of a horizontal grid of day columns: where a week starts, where
 * a released scroll snaps, how fast a pan was, which axis a drag locks to and how far a scroll may
 * go. The functions under test take plain numbers, so no view or event loop is needed. Apart from
 * the pan samples and the axis lock, which build up state within one test, the cases are
 * independent. Snapping gets the week start as a function argument, and the wrapper below supplies
 * it on a Sunday base.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekScrollMath.hpp"

namespace Vorna {
namespace weekscrollmath_test {

using Math = WeekScrollMath;
using Platform::Date;

// A fixed zone and locale keep day indices and weekdays independent of the machine, and UTC has no
// clock changes that would make a day shorter or longer.
const Platform::Calendar utc(Platform::TimeZone::utc(), Platform::Locale::enUSPOSIX());
// Sunday 5 January 2020: a Sunday base, so multiples of seven columns are Sundays.
const Date sundayBase = *utc.dateFrom({.year = 2020, .month = 1, .day = 5});
// From this base the first Sunday is column 4, so columns 0 to 3 belong to a week that began
// before the grid.
const Date wednesdayBase = *utc.dateFrom({.year = 2020, .month = 1, .day = 1});
// Valid columns run from 0 to 3649, and the full canvas is 365,000 points wide.
constexpr std::int64_t totalDays = 3650;
// With 100 points a column, an x of 7140 reads directly as 71.4 columns.
constexpr double dayWidth = 100;

// Binds base, calendar and grid length, because snapTarget wants a function of the day index
// alone.
std::int64_t weekStart(std::int64_t i) { return Math::weekStartDayIndex(i, sundayBase, utc, totalDays); }

TEST(WeekScrollMath, WeekStartIsTheSundayOnOrBeforeClampedToTheGrid) {
  EXPECT_EQ(weekStart(0), 0);
  EXPECT_EQ(weekStart(6), 0);
  EXPECT_EQ(weekStart(7), 7);
  EXPECT_EQ(weekStart(13), 7);
  // The Sunday before Wednesday 1 January is 29 December, index -3, which lies off the grid and
  // becomes 0.
  EXPECT_EQ(Math::weekStartDayIndex(0, wednesdayBase, utc, totalDays), 0);  // clamped
  EXPECT_EQ(Math::weekStartDayIndex(4, wednesdayBase, utc, totalDays), 4);  // 5 January
  EXPECT_EQ(Math::weekStartDayIndex(-10, sundayBase, utc, totalDays), 0);
}

// The distance from the start decides the kind of snap: up to 1.6 columns the cases snap to a day,
// from 3 columns on to a week. For weeks, the distance over seven is rounded: 10 / 7 = 1.43 gives
// one week, 11 / 7 = 1.57 gives two.
TEST(WeekScrollMath, SnapTable) {
  // Ten weeks from the base, far enough from both ends that neither 14 columns back nor 30 on
  // meets a limit.
  const std::int64_t g = 70;  // a Sunday column
  const double start = g * dayWidth;
  struct Case {
    const char* name;
    double columnsMoved;
    // A positive velocity picks the earlier column and a negative one the later. At 1.6 columns
    // the position is 71.6, so +700 gives 71 although 72 is nearer. A speed of 600 still counts as
    // no fling.
    double velocity;
    Math::Snap::Kind kind;
    double targetColumn;
  };
  const Case cases[] = {
      {"1.4 columns, no fling: nearest", 1.4, 0, Math::Snap::Kind::day, 71},
      {"1.6 columns, no fling: nearest", 1.6, 0, Math::Snap::Kind::day, 72},
      {"1.4 columns, +700 pt/s: floor", 1.4, 700, Math::Snap::Kind::day, 71},
      {"1.6 columns, +700 pt/s: floor", 1.6, 700, Math::Snap::Kind::day, 71},
      {"1.4 columns, -700 pt/s: ceil", 1.4, -700, Math::Snap::Kind::day, 72},
      {"-1.4 columns, -700 pt/s: ceil", -1.4, -700, Math::Snap::Kind::day, 69},
      {"1.4 columns, 600 pt/s is no fling", 1.4, 600, Math::Snap::Kind::day, 71},
      {"5 columns: one week on", 5, 0, Math::Snap::Kind::week, g + 7},
      {"10 columns: one week on", 10, 0, Math::Snap::Kind::week, g + 7},
      {"11 columns: two weeks on", 11, 0, Math::Snap::Kind::week, g + 14},
      {"-11 columns: two weeks back", -11, 0, Math::Snap::Kind::week, g - 14},
      {"30 columns, the reach: the week start of G + 30", 30, 0, Math::Snap::Kind::week, g + 28},
      {"3 columns (no whole week): nearest Sunday", 3, 0, Math::Snap::Kind::week, g},
      {"3.6 columns (no whole week): nearest Sunday", 3.6, 0, Math::Snap::Kind::week, g + 7},
  };
  for (const Case& c : cases) {
    const Math::SnapInput in{.x = start + c.columnsMoved * dayWidth,
                             .startOriginX = start,
                             .startSunday = g,
                             .dayWidth = dayWidth,
                             .totalDays = totalDays,
                             .canvasWidth = totalDays * dayWidth,
                             .visibleWidth = 700};
    const Math::Snap snap = Math::snapTarget(in, c.velocity, weekStart);
    EXPECT_EQ(snap.kind, c.kind) << c.name;
    EXPECT_DOUBLE_EQ(snap.target, c.targetColumn * dayWidth) << c.name;
    // Checks the weekday through the calendar as well, so a wrong column in the table could not
    // confirm itself. Weekday 1 is Sunday.
    if (c.kind == Math::Snap::Kind::week) {
      const auto column = static_cast<std::int64_t>(snap.target / dayWidth);
      EXPECT_EQ(utc.component(Platform::Calendar::Component::weekday,
                              *utc.dateByAdding(Platform::Calendar::Component::day, static_cast<int>(column), sundayBase)),
                1)
          << c.name << ": a week snap ends on a Sunday";
    }
  }
}

// The start is column 3640, itself a Sunday, and the scroll has moved nine columns. One week on
// would be 3647, where only three columns are left to show.
TEST(WeekScrollMath, SnapsStayInsideTheSpanAndNeedAWeekOfCanvas) {
  const double lastStart = (totalDays - 10) * dayWidth;
  const Math::SnapInput nearEnd{.x = lastStart + 9 * dayWidth,
                                .startOriginX = lastStart,
                                .startSunday = weekStart(totalDays - 10),
                                .dayWidth = dayWidth,
                                .totalDays = totalDays,
                                .canvasWidth = totalDays * dayWidth,
                                .visibleWidth = 700};
  const auto snap = Math::snapTarget(nearEnd, 0, weekStart);
  // Both limits come to 364,300 points here, because the viewport is exactly seven columns wide.
  EXPECT_LE(snap.target, (totalDays - 7) * dayWidth);
  EXPECT_LE(snap.target, totalDays * dayWidth - 700);

  Math::SnapInput narrow = nearEnd;
  // A canvas of six columns cannot hold a week, so there is no target to snap to.
  narrow.canvasWidth = 6 * dayWidth;
  EXPECT_EQ(Math::snapTarget(narrow, 0, weekStart).kind, Math::Snap::Kind::none);
  EXPECT_DOUBLE_EQ(Math::daySnapTarget(-40, dayWidth, 0, totalDays), 0);
  // The day snap is limited to the last column, 364,900, and not to the last full viewport,
  // 364,300.
  EXPECT_DOUBLE_EQ(Math::daySnapTarget(totalDays * dayWidth + 500, dayWidth, 0, totalDays), (totalDays - 1) * dayWidth);
}

TEST(WeekScrollMath, PanVelocityUsesTheLastFifteenHundredthsOfASecondAndKeepsTwentySamples) {
  std::vector<Math::PanSample> samples;
  EXPECT_EQ(Math::panVelocity(samples, 1), 0);
  // Thirty samples 10 ms and 10 points apart, a steady 1000 points a second. The oldest are
  // dropped first, so samples 10 to 29 remain and the front one has x 100.
  for (int i = 0; i < 30; ++i) Math::addPanSample(samples, {i * 0.01, i * 10.0});
  EXPECT_EQ(samples.size(), 20u);
  EXPECT_EQ(samples.front().x, 100);
  // now 0.30: samples from 0.16 (x 160) to 0.29 (x 290) count: 130 points in 0.13 s.
  EXPECT_NEAR(Math::panVelocity(samples, 0.30), 1000, 1e-6);
  EXPECT_EQ(Math::panVelocity(samples, 1.0), 0);  // all too old
  // Both samples are recent enough, but they share one time, so a plain division would be by zero.
  EXPECT_EQ(Math::panVelocity({{1, 0}, {1, 50}}, 1.01), 0);  // no time passed
}

// One axis must clearly lead before the lock decides. Vertical needs more than 8 points, and the
// horizontal threshold grows with the column: between 12 and 12.5 points at width 100, between 19
// and 21 at width 400.
TEST(WeekScrollMath, AxisLockTable) {
  struct Case {
    const char* name;
    double dayWidthCase;
    std::vector<std::pair<double, double>> moves;  // after the first, uncounted one
    Math::AxisLockMode mode;
  };
  const Case cases[] = {
      {"12 down, 3 sideways: vertical", 100, {{3, 12}}, Math::AxisLockMode::vertical},
      {"8 down is not yet vertical", 100, {{0, 8}}, Math::AxisLockMode::evaluating},
      {"12.5 sideways at dayWidth 100: horizontal", 100, {{12.5, 0}}, Math::AxisLockMode::horizontal},
      {"12 sideways is not enough", 100, {{12, 0}}, Math::AxisLockMode::evaluating},
      {"19 sideways at dayWidth 400 is not enough", 400, {{19, 0}}, Math::AxisLockMode::evaluating},
      {"21 sideways at dayWidth 400: horizontal", 400, {{21, 0}}, Math::AxisLockMode::horizontal},
      {"diagonal 13 / 11 stays undecided", 100, {{13, 11}}, Math::AxisLockMode::evaluating},
      {"steps add up", 100, {{4, 0}, {4, 0}, {5, 0}}, Math::AxisLockMode::horizontal},
  };
  for (const Case& c : cases) {
    // A fresh lock for each case, since it adds up the moves it has seen.
    Math::AxisLock lock;
    // The first move is ignored; if its 500 points were added to the sums, they would swamp the
    // small moves of the table.
    EXPECT_EQ(lock.observe(500, 500, c.dayWidthCase), Math::AxisLockMode::evaluating) << c.name;  // not counted
    for (const auto& [dx, dy] : c.moves) lock.observe(dx, dy, c.dayWidthCase);
    EXPECT_EQ(lock.mode, c.mode) << c.name;
    const auto decided = lock.mode;
    lock.observe(1000, -1000, c.dayWidthCase);
    // Only a decided lock has to withstand the large move; one that is still evaluating may
    // change, so it is not checked.
    if (decided != Math::AxisLockMode::evaluating) EXPECT_EQ(lock.mode, decided) << c.name << ": stays locked";
  }
}

TEST(WeekScrollMath, LiveScrollReachAndProgrammaticTargets) {
  // The reach is 30 columns either way from the start: 70 - 30 = 40 and 70 + 30 = 100.
  const auto [lower, upper] = Math::liveScrollRange(70, dayWidth, totalDays, totalDays * dayWidth, 700);
  EXPECT_DOUBLE_EQ(lower, 40 * dayWidth);
  EXPECT_DOUBLE_EQ(upper, 100 * dayWidth);
  // From column 3647 the upper end would be 3677, past the grid, so it stops where the last
  // viewport fits.
  const auto [lowEdge, highEdge] = Math::liveScrollRange(totalDays - 3, dayWidth, totalDays, totalDays * dayWidth, 700);
  EXPECT_DOUBLE_EQ(lowEdge, (totalDays - 33) * dayWidth);
  EXPECT_DOUBLE_EQ(highEdge, totalDays * dayWidth - 700);
  EXPECT_EQ(Math::liveScrollRange(10, dayWidth, totalDays, totalDays * dayWidth, 700).first, 0);

  EXPECT_DOUBLE_EQ(Math::alignedX(30, dayWidth, ScrollAlignment::leading, 700), 3000);
  // The 600 points left beside the column are split evenly, so 3000 - 300 = 2700; trailing
  // alignment takes off all 600.
  EXPECT_DOUBLE_EQ(Math::alignedX(30, dayWidth, ScrollAlignment::center, 700), 2700);  // 300 points in
  EXPECT_DOUBLE_EQ(Math::alignedX(30, dayWidth, ScrollAlignment::trailing, 700), 2400);
  EXPECT_DOUBLE_EQ(Math::clampedTarget(-500, 10000, 700), 0);
  EXPECT_DOUBLE_EQ(Math::clampedTarget(20000, 10000, 700), 9300);
  // 300 - 700 is negative, so the lower limit of 0 has to win over the upper one.
  EXPECT_DOUBLE_EQ(Math::clampedTarget(500, 300, 700), 0);  // narrower than the viewport
  EXPECT_EQ(Math::currentColumn(150, dayWidth), 2);         // halves away from zero
  EXPECT_EQ(Math::currentColumn(149, dayWidth), 1);
}

}  // namespace weekscrollmath_test
}  // namespace Vorna
