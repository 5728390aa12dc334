#pragma once

// The task editor's two time functions: reading a typed start time, and putting a time of day onto
// another day.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/DateFormatter.hpp"

namespace Vorna {

// The time of day the typed text names, read with `formatter` (pattern "HH:mm"): the text is
// lower-cased and stripped to decimal digits, ':' and the letters a, m and p, then read as a clock
// time, else, when it is a whole number of ASCII digits, as that hour with minutes 00. Only the
// hour and minute of the result mean anything.
std::optional<Platform::Date> parseTimeString(std::string_view text, const Platform::DateFormatter& formatter);

// The typed time as "HH:mm" in the calendar's locale and zone, or "Invalid".
std::string normalizedTimeString(std::string_view text,
                                 const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

// The day source's day, second and nanosecond with the time source's hour and minute; nothing when
// the calendar cannot form that date.
std::optional<Platform::Date> combineTimeOfDay(
    Platform::Date timeSource, Platform::Date daySource,
    const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

}  // namespace Vorna
