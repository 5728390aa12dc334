/*
 * Checks the coordinator that stands between the month grid and the fetching of events: it reduces
 * a requested day to the first of its month, merges requests that come close together, and
 * publishes the visible month through two shared dates. The fixture passes a callback that records
 * the months instead of loading anything. Waiting times run on the stage's clock and pass only
 * through advance().
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Planner/MacPlanner/MacPlannerMonthView.hpp"
#include "app/Sources/Planner/MacPlanner/MonthCoordinator.hpp"
#include "app/Tests/Planner/MacPlanner/MonthViewController/MonthGridStage.hpp"

namespace Vorna::MonthTesting {
namespace {

struct MonthCoordinatorTest : MonthGridStage {
  // Declared before the coordinator, whose callback appends to it: members are destroyed in
  // reverse order, so the list is still there when the fixture lets the coordinator go.
  std::vector<Date> fetched;
  std::shared_ptr<MonthCoordinator> coordinator = MonthCoordinator::make(
      cal, cal.timeZone(), Platform::Locale("en_US"), [this](CalendarFetchRange range, GoogleCalendarRequestPriority priority) {
        // These two checks run at each fetch, so they hold for the tests below without being
        // repeated there.
        EXPECT_EQ(priority, GoogleCalendarRequestPriority::normal);
        EXPECT_EQ(range.kind(), CalendarFetchRange::Kind::month);
        fetched.push_back(range.date());
      });
};

TEST_F(MonthCoordinatorTest, TheHostMakesTheGridOnceLinksBothWeaklyAndFetchesThisMonthAtOnce) {
  auto host = std::make_unique<MacPlannerMonthView>(coordinator);
  ASSERT_EQ(coordinator->controller(), &host->controller());
  EXPECT_EQ(host->controller().delegate.lock(), coordinator);
  EXPECT_EQ(fetched, std::vector<Date>{day(3, 1)}) << "at once, before any wait";
  EXPECT_EQ(coordinator->lastFetchedMonthStart(), day(3, 1));
  Vorna::Testing::harness().show(*host, QSize(900, 640));
  // Longer than the 60 ms a request waits, so a second fetch for March would have come by now.
  advance(200ms);
  EXPECT_EQ(host->controller().displayedMonthStart(), day(3, 1));
  EXPECT_EQ(fetched.size(), 1u) << "the grid's own request for March is the month already fetched";
  EXPECT_EQ(Platform::Shared(SharedKeys::displayStartDate).value(), day(3, 1));
  EXPECT_EQ(Platform::Shared(SharedKeys::displayEndDate).value(), day(3, 31));
  // The grid goes with its host while the fixture still holds the coordinator, which must then
  // answer null and not an address that is gone.
  host.reset();
  EXPECT_EQ(coordinator->controller(), nullptr);
}

TEST_F(MonthCoordinatorTest, ABurstOfRequestsFetchesTheLastMonthOnce60MillisecondsAfterIt) {
  coordinator->fetchMonth(day(3, 10), false);
  advance(20ms);
  coordinator->fetchMonth(day(4, 10), false);
  advance(20ms);
  coordinator->fetchMonth(day(5, 10), false);
  // Each request starts the wait again. They come at 0, 20 and 40 ms, so the fetch is due at 40 +
  // 60 = 100 ms, and this step ends at 99.
  advance(59ms);
  EXPECT_TRUE(fetched.empty());
  advance(1ms);
  EXPECT_EQ(fetched, std::vector<Date>{day(5, 1)});
  // The month last fetched asks nothing, even while another waits.
  coordinator->fetchMonth(day(6, 2), false);
  coordinator->fetchMonth(day(5, 20), false);
  advance(100ms);
  EXPECT_EQ(fetched, (std::vector<Date>{day(5, 1), day(6, 1)}));
}

TEST_F(MonthCoordinatorTest, PublishesTheVisibleMonthAsItsFirstAndLastDay) {
  make();
  struct Case {
    Date start, end;
    Date first, last;
  };
  const Platform::Calendar c = cal;
  const auto at = [&](int y, int m, int d) { return wallTime(c, y, m, d); };
  // The month is that of the interval's start: 28 September to 8 November publishes September,
  // although October lies wholly inside. The interval's end is not used as the last day; that is
  // the midnight at which the month's last day begins, 29 February in the leap year 2024.
  for (const Case& k : std::vector<Case>{
           {at(2025, 3, 1), at(2025, 4, 1), at(2025, 3, 1), at(2025, 3, 31)},
           {at(2025, 9, 28), at(2025, 11, 8), at(2025, 9, 1), at(2025, 9, 30)},
           {at(2024, 2, 1), at(2024, 3, 1), at(2024, 2, 1), at(2024, 2, 29)},
           {at(2025, 12, 1), at(2026, 1, 1), at(2025, 12, 1), at(2025, 12, 31)},
       }) {
    coordinator->visibleMonthDidChange(*grid, Platform::DateInterval::fromTo(k.start, k.end));
    EXPECT_EQ(Platform::Shared(SharedKeys::displayStartDate).value(), k.first) << stamp(cal, k.start);
    EXPECT_EQ(Platform::Shared(SharedKeys::displayEndDate).value(), k.last) << stamp(cal, k.start);
  }
}

}  // namespace
}  // namespace Vorna::MonthTesting
