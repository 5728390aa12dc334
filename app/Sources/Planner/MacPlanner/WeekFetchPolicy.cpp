/*
 * Turns dates and queue figures into fetch decisions without keeping state, so each result rests
 * on the arguments alone.
 */
#include "app/Sources/Planner/MacPlanner/WeekFetchPolicy.hpp"

#include <algorithm>

namespace Vorna {

Platform::Date WeekFetchPolicy::monthStart(Platform::Date anchor, const Platform::Calendar& calendar) {
  if (const auto interval = calendar.dateInterval(Platform::Calendar::Component::month, anchor)) return interval->start;
  return anchor;
}

std::optional<CalendarFetchRange> WeekFetchPolicy::periodicFetchRange(Platform::Date a, Platform::Date b,
                                                                      const Platform::Calendar& calendar) {
  // Sorting the two dates lets them come in either order; equal dates still give one whole day.
  const Platform::Date start = calendar.startOfDay(std::min(a, b));
  const Platform::Date lastDay = calendar.startOfDay(std::max(a, b));
  // A calendar day, not 86400 seconds, so that days of 23 or 25 hours are covered too.
  const auto end = calendar.dateByAdding(Platform::Calendar::Component::day, 1, lastDay);
  if (!end) return std::nullopt;
  return CalendarFetchRange::customRange(start, *end);
}

WeekFetchPolicy::Cycle WeekFetchPolicy::periodicCycle(std::size_t pendingRequests, double secondsSinceInteraction) {
  // The backlog is tested before the interaction, so 121 pending requests pause even a user who
  // moved 3 s ago.
  if (pendingRequests >= saturatedPendingRequests) return {false, GoogleCalendarRequestPriority::normal, saturatedBackOffSeconds};
  if (secondsSinceInteraction < interactionWindowSeconds) return {true, GoogleCalendarRequestPriority::high, recentIntervalSeconds};
  return {true, GoogleCalendarRequestPriority::normal, idleIntervalSeconds};
}

}  // namespace Vorna
