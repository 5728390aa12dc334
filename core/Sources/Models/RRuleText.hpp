#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Date.hpp"

namespace ZelCore::RRuleText {

// The UNTIL form of RFC 5545 in UTC, "yyyyMMdd'T'HHmmss'Z'" in the Gregorian calendar with Western
// digits, whatever the user's locale: 1 March 2024 10:00 UTC is "20240301T100000Z". Fractions of a
// second are dropped (the instant is rounded down to its whole second).
std::string formatUTCDate(Platform::Date date);

// Reads exactly that form: sixteen characters, every field in range (no 30 February, no hour 24).
// A bare date ("20240301"), a local time without "Z" or anything else gives nothing.
std::optional<Platform::Date> parseUTCDate(std::string_view text);

// A decimal integer as rule texts carry them: an optional "+" or "-", then one or more ASCII digits
// and nothing else, within the signed 64-bit range.
std::optional<std::int64_t> parseInteger(std::string_view text);

}  // namespace ZelCore::RRuleText
