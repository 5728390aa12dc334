#pragma once

#include <optional>
#include <string_view>

#include "platform/Base/Date.hpp"

namespace Vorna::ISO8601Parsing {

// The internet date-time form with fractional seconds, then without, then "yyyy-MM-dd" read as the
// start of that day in UTC; none when all three fail.
std::optional<Platform::Date> parseDate(std::string_view text);
// The same, but a bare date reads as its last second in UTC (23:59:59).
std::optional<Platform::Date> parseEndDate(std::string_view text);

}  // namespace Vorna::ISO8601Parsing
