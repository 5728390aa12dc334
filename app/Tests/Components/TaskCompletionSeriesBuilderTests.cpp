/*
 * Checks the two steps that turn tasks into chart data: tasks are first reduced to completion
 * dates, and a builder then counts those dates into consecutive day, week, month or year buckets.
 * The builder gets its calendar and reference time from the test, so the results do not depend on
 * when the test runs. Because the reference lies on a 23-hour day, bucket edges worked out from
 * fixed 24-hour days would miss the expected local midnights.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/TaskCompletionSeriesBuilder.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "core/Sources/Models/TaskDo.hpp"

using Platform::Date;
using Platform::DateInterval;
using Vorna::TaskCompletionSeriesBuilder;
using Vorna::TimeSeriesPoint;
using Vorna::TimeSeriesRange;
using Vorna::Testing::berlin;
using Vorna::Testing::berlinTime;

namespace {

// In seconds, the unit of addingTimeInterval and of an interval's duration.
constexpr double hour = 3600;

// Sets only the four fields these cases vary; the others keep TaskDo's defaults.
ZelCore::TaskDo task(std::string id, bool done, std::string projectID, std::optional<Date> completed) {
  ZelCore::TaskDo made;
  made.id = std::move(id);
  made.done = done;
  made.projectID = std::move(projectID);
  made.completionDate = completed;
  return made;
}

// The reference is 14:20 on the day Berlin's clocks go forward (29 March 2026: 23 hours).
TaskCompletionSeriesBuilder dstBuilder() { return {berlin(), berlinTime(2026, 3, 29, 14, 20)}; }

// Added up over the whole series, a date counted in two neighbouring buckets raises the sum, and a
// date outside the range adds nothing.
double total(const std::vector<TimeSeriesPoint>& points) {
  double sum = 0;
  for (const auto& point : points) sum += point.value;
  return sum;
}

}  // namespace

TEST(TaskCompletionSeriesBuilder, onlyDatedTasksOfTheCompletedListCount) {
  const Date at = berlinTime(2026, 3, 29, 9);
  const std::vector<ZelCore::TaskDo> tasks = {
      task("a", true, "completed", at),
      task("b", true, "deleted", at),          // done but filed elsewhere
      task("c", false, "completed", at),       // not done
      task("d", true, "completed", std::nullopt),  // counts in the total, in no series
      task("e", true, "completed", at.addingTimeInterval(-hour)),
  };
  // The comparison also fixes the order: a's date comes before e's earlier one, as in the input.
  EXPECT_EQ(TaskCompletionSeriesBuilder::completionDates(tasks), (std::vector<Date>{at, at.addingTimeInterval(-hour)}));
  EXPECT_EQ(TaskCompletionSeriesBuilder::completedTaskCount(tasks), 3);
}

// The month range spans 30 days from 28 February. Its first four buckets take 28 of them, which
// leaves 28 and 29 March for the last: 24 + 23 = 47 hours. In the year range February is the
// shortest with 28 days, since March still has 743 hours after losing one.
TEST(TaskCompletionSeriesBuilder, bucketsOfEveryRangeOverADaylightSavingDay) {
  const auto builder = dstBuilder();
  const struct {
    TimeSeriesRange range;
    std::size_t count;
    Date firstStart;
    Date lastStart;
    Date lastEnd;
    double shortestBucket;  // the bucket the missing hour shortens
  } cases[] = {
      // 24 hours back from 15:00 reaches 14:00 yesterday, because today lacks an hour.
      {TimeSeriesRange::day, 24, berlinTime(2026, 3, 28, 14), berlinTime(2026, 3, 29, 14), berlinTime(2026, 3, 29, 15), hour},
      {TimeSeriesRange::week, 7, berlinTime(2026, 3, 23, 0), berlinTime(2026, 3, 29, 0), berlinTime(2026, 3, 30, 0), 23 * hour},
      {TimeSeriesRange::month, 5, berlinTime(2026, 2, 28, 0), berlinTime(2026, 3, 28, 0), berlinTime(2026, 3, 30, 0), 47 * hour},
      {TimeSeriesRange::year, 12, berlinTime(2025, 4, 1, 0), berlinTime(2026, 3, 1, 0), berlinTime(2026, 4, 1, 0), 28 * 24 * hour},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Vorna::rawValue(c.range)));
    // Without any dates the buckets must still exist, each with the value 0.
    const auto points = builder.series(c.range, {});
    // Must stop the test here, because front() and back() may not be called on an empty vector.
    ASSERT_EQ(points.size(), c.count);
    EXPECT_EQ(points.front().interval.start, c.firstStart);
    EXPECT_EQ(points.back().interval.start, c.lastStart);
    EXPECT_EQ(points.back().interval.end(), c.lastEnd);
    double shortest = points.front().interval.duration;
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].value, 0);
      EXPECT_EQ(points[i].id, TimeSeriesPoint::identifier(points[i].interval));
      if (i > 0) EXPECT_EQ(points[i].interval.start, points[i - 1].interval.end()) << "buckets follow each other";
      shortest = std::min(shortest, points[i].interval.duration);
    }
    // Exact comparison works because these durations are whole seconds, which a double holds
    // without rounding.
    EXPECT_EQ(shortest, c.shortestBucket);
  }
  // Zero days give no buckets, even for a date on the reference day itself.
  EXPECT_TRUE(builder.weekSeries(0, {berlinTime(2026, 3, 29, 9)}).empty());
}

TEST(TaskCompletionSeriesBuilder, aCompletionOnABoundaryCountsOnceInTheLaterBucket) {
  const auto builder = dstBuilder();
  const Date midnight = berlinTime(2026, 3, 29, 0);
  const Date lastHourEnd = berlinTime(2026, 3, 29, 15);
  const std::vector<Date> dates = {
      midnight,                                   // the boundary between Saturday and Sunday
      berlinTime(2026, 3, 29, 14, 59),            // the day range's last bucket
      lastHourEnd,                                // the day range's end: outside it
      berlinTime(2026, 3, 28, 13, 59),            // just before the day range
      berlinTime(2026, 3, 1, 0),                  // a month boundary
      berlinTime(2025, 3, 31, 23, 59),            // before the year range
  };
  // The week ends with the reference day, so index 0 is 23 March, 5 is Saturday the 28th and 6 is
  // Sunday the 29th.
  const auto week = builder.weekSeries(7, dates);
  EXPECT_EQ(week[5].value, 1) << "Saturday: 13:59 only, not the midnight that ends it";
  EXPECT_EQ(week[6].value, 3) << "Sunday: midnight, 14:59 and 15:00";
  EXPECT_EQ(total(week), 4) << "each completion once in the sum";

  const auto day = builder.daySeries(dates);
  EXPECT_EQ(day.back().value, 1) << "14:59; 15:00 ends the range";
  EXPECT_EQ(total(day), 2);

  // The last bucket starts on 28 March and runs to the end of the 29th, so it holds Saturday's
  // 13:59 and all three of Sunday's completions.
  const auto month = builder.monthSeries(dates);
  EXPECT_EQ(month.front().value, 1) << "1 March";
  EXPECT_EQ(month.back().value, 4);

  // March 2026 adds the completion at midnight on 1 March to those four.
  const auto year = builder.yearSeries(dates);
  EXPECT_EQ(year.back().value, 5);
  EXPECT_EQ(total(year), 5) << "31 March 2025 is before the range";
}
