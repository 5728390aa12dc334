#pragma once

#include <array>
#include <optional>

#include "platform/Concurrency/Executors.hpp"

namespace Vorna {

// How urgent a Google Calendar request is, in the order the request queue serves them. The
// calendar code uses the same scale for its window fetches.
enum class GoogleCalendarRequestPriority { userInitiated = 0, high = 1, normal = 2, low = 3 };

// Every priority, most urgent first: the order the queue looks at its lists.
inline constexpr std::array<GoogleCalendarRequestPriority, 4> allGoogleCalendarRequestPriorities{
    GoogleCalendarRequestPriority::userInitiated, GoogleCalendarRequestPriority::high,
    GoogleCalendarRequestPriority::normal, GoogleCalendarRequestPriority::low};

constexpr int rawValue(GoogleCalendarRequestPriority priority) { return static_cast<int>(priority); }

// The priority of a raw value; none outside 0 to 3.
constexpr std::optional<GoogleCalendarRequestPriority> googleCalendarRequestPriorityFromRawValue(int value) {
  if (value < 0 || value > 3) return std::nullopt;
  return static_cast<GoogleCalendarRequestPriority>(value);
}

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
