/*
 * Checks the conversion between the 2001 reference date and Unix time, exact comparison and
 * hashing of dates, the clock behind now(), and intervals that include both ends.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <unordered_set>

#include "platform/Base/Date.hpp"
#include "platform/Base/DateInterval.hpp"

namespace Platform {
namespace {

TEST(Date, ConvertsToAndFromUnixTimeAndComparesExactly) {
  // 978307200 seconds separate the start of 1970 from the start of 2001 in UTC. The added 0.25 is
  // exact in binary, so the doubles can be compared with ==.
  const auto date = Date::fromTimeIntervalSince1970(978307200.25);
  EXPECT_EQ(date.timeIntervalSinceReferenceDate(), 0.25);
  EXPECT_EQ(date.timeIntervalSince1970(), 978307200.25);
  EXPECT_EQ(Date(10).timeIntervalSince(Date(4)), 6.0);
  EXPECT_EQ(Date(10).addingTimeInterval(-10.5), Date(-0.5));
  // Exact: dates one ulp apart are different and ordered.
  const Date a(1e9);
  // Around 1e9 neighbouring doubles lie about 1.2e-7 apart, so a comparison with a tolerance would
  // merge these two.
  const Date b(std::nextafter(1e9, 2e9));
  EXPECT_NE(a, b);
  EXPECT_LT(a, b);
  EXPECT_LT(Date::distantPast(), Date(0));
  EXPECT_LT(Date::now(), Date::distantFuture());
  std::unordered_set<Date> set{Date(0.0), Date(-0.0), a, b};
  EXPECT_EQ(set.size(), 3u);  // 0 and -0 are the same instant
}

TEST(Date, NowIsTheSystemClock) {
  const double system =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The margin allows for the time that passes between the two clock readings.
  EXPECT_NEAR(Date::now().timeIntervalSince1970(), system, 5.0);
}

TEST(DateInterval, EndsAndContainmentIncludeBothEnds) {
  const auto interval = DateInterval::fromTo(Date(10), Date(20));
  EXPECT_EQ(interval.duration, 10.0);
  EXPECT_EQ(interval.end(), Date(20));
  EXPECT_TRUE(interval.contains(Date(10)));
  EXPECT_TRUE(interval.contains(Date(20)));
  EXPECT_FALSE(interval.contains(Date(20.001)));
}

}  // namespace
}  // namespace Platform
