/*
 * Drives the begin and finish pair of the fetch and hydration coordinators with a clock that moves
 * by `advance`. Begin answers whether a window may be loaded now, and finish turns a running
 * window into a completed one. A later begin for that window is granted once the interval it
 * passes has gone by since the completion.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchCoordinator.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarHydrationCoordinator.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {
namespace {

using Provider = CalendarFetchCoordinator::Provider;
using Priority = GoogleCalendarRequestPriority;

// The window has to stay put while `advance` moves the clock. Were it to move along, a begin 3,599
// s later would name another window and be granted.
struct CalendarFetchCoordinatorTest : CalendarTesting::CalendarTest {
  Platform::Date start() const { return pinnedDate; }
  Platform::Date end() const { return pinnedDate.addingTimeInterval(7 * 86400); }
};

TEST_F(CalendarFetchCoordinatorTest, ACompletedWindowWaitsForItsPrioritysInterval) {
  struct Row {
    const char* name;
    Priority priority;
    double after;
    bool allowed;
  };
  // An elapsed time equal to the interval is enough: high is refused at 9 s and granted at 10 s.
  // The user-initiated rows step over their own boundary.
  const std::vector<Row> rows{
      {"user-initiated 4 s after", Priority::userInitiated, 4, false},
      {"user-initiated 6 s after", Priority::userInitiated, 6, true},
      {"high 9 s after", Priority::high, 9, false},
      {"high 10 s after", Priority::high, 10, true},
      {"normal 19 s after", Priority::normal, 19, false},
      {"normal 20 s after", Priority::normal, 20, true},
      {"low 89 s after", Priority::low, 89, false},
      {"low 90 s after", Priority::low, 90, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CalendarFetchCoordinator coordinator;
    // The 5 has no effect here, as a new coordinator holds no completion to measure from. The
    // interval that counts is the one passed to the second begin.
    ASSERT_TRUE(coordinator.beginFetch(Provider::apple, start(), end(), 5));
    coordinator.finishFetch(Provider::apple, start(), end());
    advance(row.after);
    EXPECT_EQ(coordinator.beginFetch(Provider::apple, start(), end(),
                                     CalendarFetchCoordinator::minimumInterval(row.priority)),
              row.allowed);
  }
}

TEST_F(CalendarFetchCoordinatorTest, AWindowInFlightIsRefusedUntilItFinishes) {
  CalendarFetchCoordinator coordinator;
  EXPECT_TRUE(coordinator.beginFetch(Provider::apple, start(), end(), 0));
  EXPECT_FALSE(coordinator.beginFetch(Provider::apple, start(), end(), 0));
  EXPECT_TRUE(coordinator.beginFetch(Provider::google, start(), end(), 0)) << "each provider has its own windows";
  // Bounds within the same minutes are the same window; a minute later is another one.
  EXPECT_FALSE(coordinator.beginFetch(Provider::apple, start().addingTimeInterval(30), end().addingTimeInterval(-20), 0));
  EXPECT_TRUE(coordinator.beginFetch(Provider::apple, start().addingTimeInterval(60), end(), 0));

  // A fetch that failed still finishes, and then counts as completed.
  try {
    throw std::runtime_error("store unreadable");
  } catch (const std::runtime_error&) {
    coordinator.finishFetch(Provider::apple, start(), end());
  }
  // No time has passed since the finish, so 0 s is short of the 5 asked for. The window one minute
  // later is still running and plays no part.
  EXPECT_FALSE(coordinator.beginFetch(Provider::apple, start(), end(), 5));
  advance(5);
  EXPECT_TRUE(coordinator.beginFetch(Provider::apple, start(), end(), 5));
}

TEST_F(CalendarFetchCoordinatorTest, CompletionsAreForgottenAfterAnHour) {
  CalendarFetchCoordinator coordinator;
  ASSERT_TRUE(coordinator.beginFetch(Provider::apple, start(), end(), 0));
  coordinator.finishFetch(Provider::apple, start(), end());
  advance(3599);
  // An interval of 1e9 s would refuse for decades, so the grant at 3,600 s can only mean the
  // completion was dropped. This refused begin must not mark the window as running, or the next
  // one would fail too.
  EXPECT_FALSE(coordinator.beginFetch(Provider::apple, start(), end(), 1e9));
  advance(1);
  EXPECT_TRUE(coordinator.beginFetch(Provider::apple, start(), end(), 1e9));
}

TEST(CalendarFetchCoordinator, EpochMinutesRoundTowardMinusInfinity) {
  struct Row {
    double unixSeconds;
    std::int64_t minute;
  };
  // Negative times tell flooring from truncation: -0.5 / 60 truncates to 0 but floors to -1, and
  // -60.5 gives -2, while -60 is exactly -1.
  for (const Row& row : std::vector<Row>{{0, 0}, {59.9, 0}, {60, 1}, {-0.5, -1}, {-60, -1}, {-60.5, -2}}) {
    SCOPED_TRACE(row.unixSeconds);
    EXPECT_EQ(CalendarFetchCoordinator::epochMinute(Platform::Date::fromTimeIntervalSince1970(row.unixSeconds)),
              row.minute);
  }
}

TEST_F(CalendarFetchCoordinatorTest, HydrationFollowsTheSameRule) {
  CalendarHydrationCoordinator coordinator;
  EXPECT_TRUE(coordinator.beginHydration(start(), end(), 5));
  // Refused because the window is still running; the refusal after 4 s comes from the interval
  // instead.
  EXPECT_FALSE(coordinator.beginHydration(start(), end(), 5));
  coordinator.finishHydration(start(), end());
  advance(4);
  EXPECT_FALSE(coordinator.beginHydration(start(), end(), 5));
  advance(1);
  EXPECT_TRUE(coordinator.beginHydration(start(), end(), 5));
}

}  // namespace
}  // namespace Vorna
