#pragma once

// Turns the events, the overlay's busy times and the task lines of a window of days into the
// month grid's per-day lines, each day's lists in display order. A pure value: safe on any thread.

#include <span>
#include <vector>

#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDaySummary.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthEventLine.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna {

struct MonthDaySummaryBuilder {
  Platform::Calendar calendar;
  Platform::TimeZone timeZone;

  // Days whose start lies in [windowStart, windowEnd] (both inclusive) get lines: the events (in
  // the caller's order, already restricted to the window and the shown calendars), then each
  // participant's events, then the task lines as given. Within a day all-day lines sort by title,
  // timed ones by start (a later day of a multi-day item first), then title; titles compare in the
  // calendar's locale, ignoring case; ties keep that order.
  MonthDaySummaries build(Platform::Date windowStart, Platform::Date windowEnd,
                          std::span<const ZelCore::Event* const> events,
                          std::span<const PlannerAvailabilityOverlayParticipant> participants,
                          std::span<const MonthEventLine> taskLines) const;
};

}  // namespace Vorna
