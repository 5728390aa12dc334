#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Planner/MacPlanner/DayCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/MacPlannerDayView.hpp"
#include "app/Sources/Planner/MacPlanner/PlannerWeekView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewRepresentable.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/MacPlanner/MacPlannerTestSupport.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace Vorna::Testing {
namespace weekhosts_test {

using Platform::Date;
using namespace std::chrono_literals;

struct HostStage : Platform::FeatureTest {
  Platform::Calendar cal = calendarIn("Europe/Berlin");
  Date now = wallTime(cal, 2025, 10, 1, 10);  // a Wednesday
  struct Fetch {
    CalendarFetchRange range;
    GoogleCalendarRequestPriority priority;
  };
  std::vector<Fetch> fetches;  // the periodic refresh's; month fetches aside
  int monthFetches = 0;
  int pending = 0;

  HostStage() {
    Platform::TimeZone::setProcessDefault(zone("Europe/Berlin"));
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator([this] { return now; }));
    Platform::DependencyValues::setProcessDefault(values);
    Platform::IdentifiedArray<ZelCore::UserCalendar> calendars;
    calendars.append(ZelCore::UserCalendar(ZelCore::AccessRole::owner, "3366FF", "work", "Work",
                                           ZelCore::CalendarSource::appleCalendar()));
    Platform::Shared(SharedKeys::allCalendars).set(calendars);
    ZelCore::Event standup;
    standup.id = "standup";
    standup.eventID = "p-standup";
    standup.title = "standup";
    standup.calendarID = "work";
    standup.startDate = wallTime(cal, 2025, 10, 1, 9);
    standup.endDate = wallTime(cal, 2025, 10, 1, 10);
    Platform::IdentifiedArray<ZelCore::Event> events;
    events.append(standup);
    Platform::Shared(SharedKeys::allEvents).set(events);
  }
  ~HostStage() override { Platform::TimeZone::setProcessDefault(std::nullopt); }

  WeekCoordinator::Manager manager() {
    WeekCoordinator::Manager m;
    m.fetchEvents = [this](CalendarFetchRange range, GoogleCalendarRequestPriority priority) {
      if (range.kind() == CalendarFetchRange::Kind::month) {
        ++monthFetches;
      } else {
        fetches.push_back({range, priority});
      }
    };
    m.pendingGoogleRequests = [this]() -> Platform::Async<int> { co_return pending; };
    return m;
  }
  void show(QWidget& host) {
    harness().show(host, QSize(48 + 700, 44 + 20 + 600));
    advance(500ms);
  }
  void advance(std::chrono::milliseconds d) {
    loop.advance(*clock, d);
    harness().flush();
    loop.advance(*clock, 0ms);
  }
};

TEST_F(HostStage, HostsShowTheSharedEventsAndTheirControllerGoesWithThem) {
  struct Case {
    bool week;
    int days;
  };
  for (const Case c : {Case{true, 7}, Case{false, 1}}) {
    SCOPED_TRACE(c.week ? "week" : "day");
    std::shared_ptr<WeekCoordinator> coordinator;
    std::unique_ptr<QWidget> host;
    WeekViewRepresentable* grid = nullptr;
    if (c.week) {
      coordinator = std::make_shared<WeekCoordinator>(WeekCoordinator::Layout::week, manager());
      auto week = std::make_unique<PlannerWeekView>(coordinator);
      grid = &week->representable();
      host = std::move(week);
    } else {
      auto day = std::make_shared<DayCoordinator>(manager());
      coordinator = day;
      auto view = std::make_unique<MacPlannerDayView>(true, day);
      grid = &view->representable();
      host = std::move(view);
    }
    show(*host);
    auto controller = coordinator->controller();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->visibleDaysCount, c.days);
    EXPECT_EQ(controller->calendar().firstWeekday(), 1) << "weeks begin on Sunday";
    EXPECT_DOUBLE_EQ(controller->constants().dayWidth, 700.0 / c.days);
    ASSERT_EQ(controller->canvas()->timedEvents().size(), 1u);
    EXPECT_EQ(controller->canvas()->timedEvents()[0].title, "standup");
    EXPECT_EQ(Platform::Shared(SharedKeys::displayStartDate).value(),
              c.week ? wallTime(cal, 2025, 9, 28) : wallTime(cal, 2025, 10, 1));
    // The planner's buttons, through the coordinator's live controller; a redraw of the host with
    // other props keeps the day they chose.
    if (c.week) {
      controller->scrollToNextWeek(false);
    } else {
      controller->scrollToNextDay(false);
    }
    advance(0ms);
    const Date chosen = c.week ? wallTime(cal, 2025, 10, 5) : wallTime(cal, 2025, 10, 2);
    EXPECT_EQ(Platform::Shared(SharedKeys::displayStartDate).value(), chosen);
    auto props = grid->props();
    props.locale = Platform::Locale("de_DE");
    grid->setProps(props);
    advance(0ms);
    EXPECT_EQ(coordinator->controller(), controller);
    EXPECT_EQ(Platform::Shared(SharedKeys::displayStartDate).value(), chosen);

    controller.reset();
    host.reset();
    EXPECT_FALSE(coordinator->controller()) << "the controller went with its host";
    EXPECT_FALSE(coordinator->isPeriodicFetchRunning());
    EXPECT_EQ(fetches.empty(), !c.week) << "only the week grid refreshes";
    fetches.clear();
  }
}

TEST_F(HostStage, EqualPropsDoNothingAndOthersReachTheController) {
  std::vector<std::shared_ptr<WeekViewController>> reported;
  const WeekViewRepresentable::Props props{cal, cal.timeZone(), Platform::Locale("en_US"), 7};
  WeekViewRepresentable grid(props, true, [&](const std::shared_ptr<WeekViewController>& c) { reported.push_back(c); });
  ASSERT_EQ(reported.size(), 1u) << "made and reported once";
  grid.setProps(props);
  EXPECT_EQ(reported.size(), 1u);
  auto tokyo = props;
  tokyo.timeZone = zone("Asia/Tokyo");
  tokyo.visibleDaysCount = 5;
  grid.setProps(tokyo);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1], reported[0]) << "the same controller, updated";
  EXPECT_EQ(reported[1]->timeZone(), zone("Asia/Tokyo"));
  EXPECT_EQ(reported[1]->visibleDaysCount, 5);
}

TEST_F(HostStage, ThePeriodicRefreshRunsWhileTheWeekIsShownAndTheAppActive) {
  auto coordinator = std::make_shared<WeekCoordinator>(WeekCoordinator::Layout::week, manager());
  auto host = std::make_unique<PlannerWeekView>(coordinator);
  show(*host);
  const auto highs = [&] {
    int n = 0;
    for (const auto& f : fetches) n += f.priority == GoogleCalendarRequestPriority::high;
    return n;
  };
  // Coming on screen fetches the shown days at once, urgently, then every 12 s.
  ASSERT_EQ(fetches.size(), 1u);
  EXPECT_EQ(fetches[0].range.startDate(), wallTime(cal, 2025, 9, 28));
  EXPECT_EQ(fetches[0].range.endDate(), wallTime(cal, 2025, 10, 5));
  advance(11500ms);
  EXPECT_EQ(fetches.size(), 2u);
  EXPECT_EQ(highs(), 2);
  // 45 s after the last interaction the pace drops to 30 s at normal priority.
  now = now.addingTimeInterval(45);
  advance(12s);
  ASSERT_EQ(fetches.size(), 3u);
  EXPECT_EQ(fetches[2].priority, GoogleCalendarRequestPriority::normal);
  advance(29s);
  EXPECT_EQ(fetches.size(), 3u);
  // A saturated queue skips the cycle and looks again 8 s later; 120 waiting still fetches.
  pending = 121;
  advance(1s);
  EXPECT_EQ(fetches.size(), 3u);
  pending = 120;
  advance(8s);
  EXPECT_EQ(fetches.size(), 4u);
  // The application in the background: nothing; back: at once, urgently.
  coordinator->setAppActive(false);
  advance(60s);
  EXPECT_EQ(fetches.size(), 4u);
  coordinator->setAppActive(true);
  advance(0ms);
  ASSERT_EQ(fetches.size(), 5u);
  EXPECT_EQ(fetches[4].priority, GoogleCalendarRequestPriority::high);
  // Hidden: the loop ends; shown again: a new one fetches at once.
  host->hide();
  advance(60s);
  EXPECT_EQ(fetches.size(), 5u);
  EXPECT_FALSE(coordinator->isPeriodicFetchRunning());
  host->show();
  advance(0ms);
  EXPECT_EQ(fetches.size(), 6u);
}

// Quick presses of the planner's previous and next buttons, each before the last move has ended:
// every press steps once from where the last one leads, and the grid settles on a whole week or day.
TEST_F(HostStage, QuickPreviousAndNextPressesStepFromWhereTheLastPressLeads) {
  struct Case {
    const char* name;
    bool week;
    std::string presses;  // '>' next, '<' previous
    int steps;            // where the grid ends, in weeks or days from the start
  };
  const Case cases[] = {
      {"week › ‹", true, "><", 0},
      {"week › › ›", true, ">>>", 3},
      {"week › ‹ ‹", true, "><<", -1},
      {"week twenty presses", true, ">><><<<>>>><<><>>><<", 2},
      {"day › › ‹", false, ">><", 1},
      {"day ‹ › ‹ ‹", false, "<><<", -2},
  };
  // The moves' curves run on the animator's time, the follow-up steps on the test clock.
  const auto tick = [this](std::chrono::milliseconds d) {
    harness().advance(d);
    advance(0ms);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<WeekCoordinator> coordinator;
    std::unique_ptr<QWidget> host;
    if (c.week) {
      coordinator = std::make_shared<WeekCoordinator>(WeekCoordinator::Layout::week, manager());
      host = std::make_unique<PlannerWeekView>(coordinator);
    } else {
      auto day = std::make_shared<DayCoordinator>(manager());
      coordinator = day;
      host = std::make_unique<MacPlannerDayView>(true, day);
    }
    show(*host);
    auto controller = coordinator->controller();
    ASSERT_TRUE(controller);
    const double startX = controller->scrollModel().origin().x();
    const double step = controller->constants().dayWidth * (c.week ? 7 : 1);
    for (const char press : c.presses) {
      if (c.week) {
        press == '>' ? controller->scrollToNextWeek(true) : controller->scrollToPreviousWeek(true);
      } else {
        press == '>' ? controller->scrollToNextDay(true) : controller->scrollToPreviousDay(true);
      }
      tick(200ms);  // the 0.5 s move is still under way
      EXPECT_TRUE(controller->scrollModel().isAnimating());
    }
    tick(2000ms);
    EXPECT_FALSE(controller->scrollModel().isAnimating());
    EXPECT_NEAR(controller->scrollModel().origin().x(), startX + c.steps * step, 1e-3) << "on a whole column";
    const Date start = c.week ? wallTime(cal, 2025, 9, 28) : wallTime(cal, 2025, 10, 1);
    EXPECT_EQ(Platform::Shared(SharedKeys::displayStartDate).value(),
              *cal.dateByAdding(Platform::Calendar::Component::day, c.steps * (c.week ? 7 : 1), start));
    controller.reset();
    host.reset();
  }
}

// Events that arrive while a press's move is under way (the fetch of the weeks it passes) give the
// all-day band another height; the band making or giving room keeps the grid's move going, so it
// still settles on the week the presses lead to, never between two weeks.
TEST_F(HostStage, AMoveKeepsGoingWhenTheAllDayBandChangesHeightOnTheWay) {
  struct Case {
    const char* name;
    std::string presses;  // '>' next, '<' previous
    int weeks;            // where the grid ends, from the start
  };
  const Case cases[] = {
      {"one press", ">", 1},
      {"two quick presses", ">>", 2},
      {"back and on", "<>>", 1},
  };
  // The moves' curves run on the animator's time, the store syncs on the test clock.
  const auto tick = [this](std::chrono::milliseconds d) {
    harness().advance(d);
    advance(0ms);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::Shared(SharedKeys::allEvents).set({});
    auto coordinator = std::make_shared<WeekCoordinator>(WeekCoordinator::Layout::week, manager());
    auto host = std::make_unique<PlannerWeekView>(coordinator);
    show(*host);
    auto controller = coordinator->controller();
    ASSERT_TRUE(controller);
    const double startX = controller->scrollModel().origin().x();
    const double week = controller->constants().dayWidth * 7;
    int arrived = 0;
    for (const char press : c.presses) {
      press == '>' ? controller->scrollToNextWeek(true) : controller->scrollToPreviousWeek(true);
      tick(100ms);
      // Three stacked all-day events in every week around, one more at each press: the band's
      // height changes while the grid moves.
      Platform::IdentifiedArray<ZelCore::Event> events;
      for (int day = -14; day <= 21; ++day) {
        for (int row = 0; row <= arrived % 3; ++row) {
          ZelCore::Event e;
          e.id = "all-day-" + std::to_string(day) + "-" + std::to_string(row);
          e.eventID = "p-" + e.id;
          e.title = e.id;
          e.calendarID = "work";
          e.isAllDay = true;
          e.startDate = *cal.dateByAdding(Platform::Calendar::Component::day, day, wallTime(cal, 2025, 10, 1));
          e.endDate = *cal.dateByAdding(Platform::Calendar::Component::day, 1, e.startDate);
          events.append(e);
        }
      }
      ++arrived;
      Platform::Shared(SharedKeys::allEvents).set(events);
      advance(400ms);  // the grid's store sync runs, on the test clock, while the move is under way
      tick(150ms);
      EXPECT_TRUE(controller->scrollModel().isAnimating()) << "the move goes on";
    }
    tick(2000ms);
    EXPECT_FALSE(controller->scrollModel().isAnimating());
    EXPECT_NEAR(controller->scrollModel().origin().x(), startX + c.weeks * week, 1e-3) << "on a whole week";
    controller.reset();
    host.reset();
  }
}

}  // namespace weekhosts_test
}  // namespace Vorna::Testing
