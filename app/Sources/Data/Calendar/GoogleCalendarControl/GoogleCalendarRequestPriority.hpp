#pragma once

#include "platform/Concurrency/Executors.hpp"

namespace Vorna {

// How urgent a Google Calendar request is, in the order the request queue serves them. The
// calendar code uses the same scale for its window fetches.
enum class GoogleCalendarRequestPriority { userInitiated = 0, high = 1, normal = 2, low = 3 };

// The task priority work of this urgency runs at: normal work runs at medium.
constexpr Platform::TaskPriority taskPriority(GoogleCalendarRequestPriority priority) {
  switch (priority) {
    case GoogleCalendarRequestPriority::userInitiated:
      return Platform::TaskPriority::userInitiated;
    case GoogleCalendarRequestPriority::high:
      return Platform::TaskPriority::high;
    case GoogleCalendarRequestPriority::normal:
      return Platform::TaskPriority::medium;
    case GoogleCalendarRequestPriority::low:
      break;
  }
  return Platform::TaskPriority::low;
}

}  // namespace Vorna
