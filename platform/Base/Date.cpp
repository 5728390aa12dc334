#include "platform/Base/Date.hpp"

#include <chrono>
#include <cmath>
#include <limits>

namespace Platform {

Date Date::now() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const double seconds = std::chrono::duration<double>(sinceEpoch).count();
  return fromTimeIntervalSince1970(seconds);
}

std::int64_t Date::microsecondsSince1970() const {
  // Beyond what 64 bits of microseconds hold (some 292,000 years either way), the nearest they
  // hold; not a number, the earliest.
  const double scaled = timeIntervalSince1970() * 1e6;
  constexpr auto earliest = std::numeric_limits<std::int64_t>::min();
  constexpr auto latest = std::numeric_limits<std::int64_t>::max();
  constexpr double twoToThe63 = 9223372036854775808.0;
  if (std::isnan(scaled) || scaled < -twoToThe63) return earliest;
  if (scaled >= twoToThe63) return latest;
  // The nearest microsecond, then one back when that lies after the instant: a plain floor would
  // turn a microsecond stored as 0.999999… of itself into the one before.
  auto micros = static_cast<std::int64_t>(std::llround(scaled));
  if (micros > earliest && fromMicrosecondsSince1970(micros).seconds_ > seconds_) micros -= 1;
  return micros;
}

std::pair<std::int64_t, std::int64_t> Date::secondsAndMicroseconds(std::int64_t microsSince1970) {
  auto seconds = microsSince1970 / 1'000'000;
  auto rest = microsSince1970 % 1'000'000;
  if (rest < 0) {
    rest += 1'000'000;
    seconds -= 1;
  }
  return {seconds, rest};
}

Date Date::fromMicrosecondsSince1970(std::int64_t micros) {
  const auto [seconds, rest] = secondsAndMicroseconds(micros);
  // Whole seconds and the fraction apart, so that the sum rounds once.
  return Date(static_cast<double>(seconds - static_cast<std::int64_t>(unixEpochOffset)) +
              static_cast<double>(rest * 1000) / 1e9);
}

}  // namespace Platform
