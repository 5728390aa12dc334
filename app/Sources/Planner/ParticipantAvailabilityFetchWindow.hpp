#pragma once

#include "platform/Base/DateInterval.hpp"

namespace Vorna {

// The days a planner shows (whole days, the end the start of the day after the last) and the
// wider stretch for which people's calendars are read.
struct ParticipantAvailabilityFetchWindow {
  Platform::DateInterval displayRange;
  Platform::DateInterval fetchRange;

  bool operator==(const ParticipantAvailabilityFetchWindow&) const = default;
};

}  // namespace Vorna
