/*
 * Converts timestamps to and from microseconds and Date, and compares values.
 */
#include "platform/Cloud/Value.hpp"

#include <limits>

namespace Platform::Cloud {

Timestamp Timestamp::fromMicroseconds(std::int64_t micros) {
  const auto [seconds, rest] = Date::secondsAndMicroseconds(micros);
  return {seconds, static_cast<std::int32_t>(rest * 1000)};
}

Timestamp Timestamp::fromDate(Date date) { return fromMicroseconds(date.microsecondsSince1970()); }

std::int64_t Timestamp::microseconds() const {
  constexpr auto most = std::numeric_limits<std::int64_t>::max() / 1'000'000;
  if (seconds > most) return std::numeric_limits<std::int64_t>::max();
  if (seconds < -most) return std::numeric_limits<std::int64_t>::min();
  // The fraction is added before 1970 too: -1 s and 999'999'000 ns give -1'000'000 + 999'999 = -1.
  return seconds * 1'000'000 + nanos / 1000;
}

Date Timestamp::date() const {
  // Whole seconds and the fraction apart, so that the sum rounds once.
  return Date(static_cast<double>(seconds - static_cast<std::int64_t>(Date::unixEpochOffset)) +
              static_cast<double>(nanos) / 1e9);
}

// Type and contents must both agree, so the integer 1 and the double 1.0 differ.
bool Value::operator==(const Value& other) const { return kind == other.kind; }

}  // namespace Platform::Cloud
