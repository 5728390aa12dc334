#pragma once

// Whether a new list of the canvas's timed records changes what it draws: the same items in any
// order, each equal in every field, is no change. Counts and id sets are compared first, so most
// changes are found without comparing records. The canvas and its controller decide with it.

#include <span>

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"

namespace Vorna {

bool timedEventsEqual(std::span<const CalendarEvent> a, std::span<const CalendarEvent> b);

}  // namespace Vorna
