/*
 * Converts between rule texts and values: UTC instants in the sixteen-character UNTIL form, and
 * signed 64-bit integers. The readers are strict: anything malformed or out of range gives nothing
 * instead of a guess. Dates pass through a count of days since 1970 and std::chrono's calendar, so
 * no locale or time zone plays a part.
 */
#include "core/Sources/Models/RRuleText.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace ZelCore::RRuleText {

namespace {

constexpr std::int64_t secondsPerDay = 86400;

// Division that rounds down where C++ rounds towards zero: -1 / 86400 is 0 in C++ and -1 here.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The caller must have checked that from + count lies within the text; only the digits are tested
// here.
std::optional<int> digits(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string formatUTCDate(Platform::Date date) {
  const double unixSeconds = std::floor(date.timeIntervalSince1970());
  // Dates come from calendars and rule texts; anything beyond a few thousand years is not a date a
  // rule can name, so the arithmetic below is kept inside a safe range.
  constexpr double limit = 1.0e13;
  const auto seconds = static_cast<std::int64_t>(std::isfinite(unixSeconds)
                                                     ? std::clamp(unixSeconds, -limit, limit)
                                                     : 0.0);
  // Rounding down keeps secondOfDay in 0 … 86399 before 1970 too: second -1 is day -1, second
  // 86399, written "19691231T235959Z".
  const std::int64_t days = floorDiv(seconds, secondsPerDay);
  const std::int64_t secondOfDay = seconds - days * secondsPerDay;
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
  return fmt::format("{:04d}{:02d}{:02d}T{:02d}{:02d}{:02d}Z", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                     secondOfDay / 3600, (secondOfDay / 60) % 60, secondOfDay % 60);
}

std::optional<Platform::Date> parseUTCDate(std::string_view text) {
  // The length is tested first, which makes the fixed positions here and below readable.
  if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return std::nullopt;
  const auto year = digits(text, 0, 4);
  const auto month = digits(text, 4, 2);
  const auto day = digits(text, 6, 2);
  const auto hour = digits(text, 9, 2);
  const auto minute = digits(text, 11, 2);
  const auto second = digits(text, 13, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{*year},
                                        std::chrono::month{static_cast<unsigned>(*month)},
                                        std::chrono::day{static_cast<unsigned>(*day)}};
  // ok() knows month lengths and leap years, so "20230229T000000Z" is refused.
  if (!ymd.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  const std::int64_t days = std::chrono::sys_days{ymd}.time_since_epoch().count();
  const std::int64_t unixSeconds = days * secondsPerDay + *hour * 3600 + *minute * 60 + *second;
  return Platform::Date::fromTimeIntervalSince1970(static_cast<double>(unixSeconds));
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate towards the negative side, which holds one more value than the positive side.
  std::int64_t value = 0;
  constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Refuses a digit that would pass the minimum. After 922337203685477580 an 8 still fits, since
    // (min + 8) / 10 equals the value held, but a 9 does not.
    if (value < (min + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // The minimum has no positive counterpart, so "9223372036854775808" is refused while the same
    // digits with a "-" are accepted.
    if (value == min) return std::nullopt;
    return -value;
  }
  return value;
}

}  // namespace ZelCore::RRuleText
