#pragma once

#include "app/Sources/Planner/Meeting/ParticipantAvailabilitySettings.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateInterval.hpp"

namespace Vorna {

// The days a planner shows (whole days, the end the start of the day after the last) and the
// wider stretch for which people's calendars are read.
struct ParticipantAvailabilityFetchWindow {
  Platform::DateInterval displayRange;
  Platform::DateInterval fetchRange;

  // From the start of `date`'s day to the start of the day `horizonDays` calendar days later (the
  // same start when the calendar cannot reach it), so a clock change does not shift its end.
  static Platform::DateInterval horizon(Platform::Date date, const Platform::Calendar& calendar,
                                        const ParticipantAvailabilitySettings& settings = {});
  // The window for a planner showing `displayStart` to `displayEnd`: the shown days, and a read
  // from the day before them to the later of the day after them and the end of today's horizon.
  static ParticipantAvailabilityFetchWindow forDisplayRange(Platform::Date displayStart, Platform::Date displayEnd,
                                                            Platform::Date now, const Platform::Calendar& calendar);

  bool operator==(const ParticipantAvailabilityFetchWindow&) const = default;
};

}  // namespace Vorna
