#pragma once

// How the week coordinator keeps "allEvents" filled, apart from its timers: which month a
// visible week asks for, the days the periodic refresh fetches, and how one refresh cycle behaves
// for the Google queue's backlog and the user's last interaction. Pure.

#include <cstddef>
#include <optional>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestPriority.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct WeekFetchPolicy {
  static constexpr double liveScrollMonthDelaySeconds = 0.06;
  static constexpr std::size_t saturatedPendingRequests = 121;
  static constexpr double inactiveRecheckSeconds = 5;
  static constexpr double saturatedBackOffSeconds = 8;
  static constexpr double interactionWindowSeconds = 45;
  static constexpr double recentIntervalSeconds = 12;
  static constexpr double idleIntervalSeconds = 30;

  struct Cycle {
    bool fetches = false;
    GoogleCalendarRequestPriority priority = GoogleCalendarRequestPriority::normal;
    double sleepSeconds = 0;
    bool operator==(const Cycle&) const = default;
  };

  // The start of the anchor's month; the anchor itself when the calendar gives none.
  static Platform::Date monthStart(Platform::Date anchor, const Platform::Calendar& calendar);
  // From the start of the earlier date's day to the start of the day after the later one.
  static std::optional<CalendarFetchRange> periodicFetchRange(Platform::Date a, Platform::Date b,
                                                              const Platform::Calendar& calendar);
  // 121 or more pending requests skip the cycle for 8 s; an interaction less than 45 s ago (or
  // stamped in the future) fetches at high priority and comes back in 12 s, else normal and 30 s.
  static Cycle periodicCycle(std::size_t pendingRequests, double secondsSinceInteraction);
};

}  // namespace Vorna
