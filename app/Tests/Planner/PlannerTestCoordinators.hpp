#pragma once

// Grid coordinators for planner pages under test: their fetches and saves go nowhere, so the grids
// show the shared events alone and no process-wide client outlives a test.

#include <memory>

#include "app/Sources/Planner/MacPlanner/DayCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/MonthCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewController.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCoordinator.hpp"
#include "app/Sources/Planner/PlannerView.hpp"
#include "platform/Base/Calendar.hpp"

namespace Vorna::Testing {

inline PlannerView::Coordinators quietPlannerCoordinators() {
  WeekCoordinator::Manager manager;
  manager.fetchEvents = [](CalendarFetchRange, GoogleCalendarRequestPriority) {};
  manager.pendingGoogleRequests = []() -> Platform::Async<int> { co_return 0; };
  return {.week = std::make_shared<WeekCoordinator>(WeekCoordinator::Layout::week, manager),
          .day = std::make_shared<DayCoordinator>(manager),
          .month = MonthCoordinator::make(Platform::Calendar::gregorian(), Platform::TimeZone::current(),
                                          Platform::Locale::current(),
                                          [](CalendarFetchRange, GoogleCalendarRequestPriority) {})};
}

}  // namespace Vorna::Testing
