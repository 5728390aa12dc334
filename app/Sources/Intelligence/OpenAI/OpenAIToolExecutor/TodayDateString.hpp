#pragma once

#include <string>

#include "platform/Base/Date.hpp"

namespace Vorna {

// The day of `now` as "yyyy-MM-dd" in the current time zone, with Western digits and the
// Gregorian year whatever the user's locale and calendar.
std::string todayDateString(Platform::Date now);
// The same for the `date` dependency's now.
std::string todayDateString();

}  // namespace Vorna
