#pragma once

#include <string_view>

namespace Platform {

// Whether one repeat rule line ("FREQ=…", with or without "RRULE:") is one libical reads without
// error and writes back as the same rule: every part of the line survives, with the same value.
// A line libical would read with a part lost or changed (a COUNT beyond 32 bits, an interval beyond
// 16, more BYDAY items than it keeps, an empty part that ends its reading early) is refused, so
// such a line never reaches a file as something other than what was asked for.
bool isWellFormedRRule(std::string_view line);

}  // namespace Platform
