/*
 * Checks the rules that pace the week grid's periodic fetches and round their dates. periodicCycle
 * turns the number of waiting requests and the seconds since the last interaction into whether to
 * fetch, at which priority and how many seconds to wait. The range and month functions widen times
 * to whole days and months.
 */
#include <gtest/gtest.h>

#include "app/Sources/Planner/MacPlanner/WeekFetchPolicy.hpp"
#include "app/Tests/Planner/MacPlanner/MacPlannerTestSupport.hpp"

namespace Vorna::Testing {
namespace weekfetchpolicy_test {

using Cycle = WeekFetchPolicy::Cycle;
using Priority = GoogleCalendarRequestPriority;

TEST(WeekFetchPolicy, PeriodicCycleTable) {
  struct Case {
    std::size_t pending;
    double sinceInteraction;
    Cycle expected;
  };
  // The queue counts first: 121 waiting requests skip the fetch even right after an interaction,
  // while 120 still allow it. Exactly 45 seconds already counts as idle.
  const Case cases[] = {
      {120, 100, {true, Priority::normal, 30}},  {121, 0, {false, Priority::normal, 8}},
      {0, 44, {true, Priority::high, 12}},       {0, 44.999, {true, Priority::high, 12}},
      {0, 45, {true, Priority::normal, 30}},     {0, -5, {true, Priority::high, 12}},  // stamped in the future
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WeekFetchPolicy::periodicCycle(c.pending, c.sinceInteraction), c.expected) << c.pending << " " << c.sinceInteraction;
  }
}

TEST(WeekFetchPolicy, WindowsAreWholeDaysAndMonths) {
  const Platform::Calendar cal = calendarIn("Europe/Berlin");
  // The later time is passed first; the range still runs from midnight on the 28th to the midnight
  // that ends the 4th.
  const auto range = WeekFetchPolicy::periodicFetchRange(wallTime(cal, 2025, 10, 4, 18), wallTime(cal, 2025, 9, 28, 9), cal);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->startDate(cal), wallTime(cal, 2025, 9, 28));
  EXPECT_EQ(range->endDate(cal), wallTime(cal, 2025, 10, 5));
  EXPECT_EQ(WeekFetchPolicy::monthStart(wallTime(cal, 2025, 10, 26, 15), cal), wallTime(cal, 2025, 10, 1));
}

}  // namespace weekfetchpolicy_test
}  // namespace Vorna::Testing
