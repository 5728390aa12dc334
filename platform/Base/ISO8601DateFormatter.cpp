/*
 * Writes and reads timestamps of the form yyyy-MM-ddTHH:mm:ss, with optional fractional seconds
 * and a zone, by plain arithmetic without ICU. Writing shifts the instant by the configured offset
 * and splits it into days and time of day; reading checks each position, rebuilds the seconds and
 * takes the text's own offset off again. Whether a fraction is written, and whether one is
 * required or refused on reading, hangs on the same setting.
 */
#include "platform/Base/ISO8601DateFormatter.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

#include "platform/Base/CivilDate.hpp"

namespace Platform {

namespace {

constexpr bool isLeapYear(long long year) {
  // Thus 2000 is a leap year and 1900 is not.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table.
constexpr int daysInMonth(long long year, int month) {
  constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

// Rounds toward negative infinity where C++ division rounds toward zero: -1 by 1000 gives -1, not
// 0.
long long floorDiv(long long value, long long divisor) {
  long long quotient = value / divisor;
  if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
    --quotient;
  return quotient;
}

// Reads exactly `count` ASCII digits at `at`.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size())
    return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::string ISO8601DateFormatter::string(Date date) const {
  // Adding the offset first lets the UTC arithmetic below yield the local clock fields.
  const double unixSeconds = date.timeIntervalSince1970() + secondsFromGMT_;
  if (!std::isfinite(unixSeconds) || std::abs(unixSeconds) > 1e15)
    return {};
  // Whole microseconds first, so that a value a hair below a millisecond (0.1 + 0.2) is not cut
  // to the one before; then truncation toward the past, as the platform's formatter does.
  const long long micros = std::llround(unixSeconds * 1e6);
  // Flooring at each step keeps the remainders non-negative before 1970. One microsecond before
  // the epoch gives millis -1, seconds -1, days -1 and second of day 86399, so it is written as
  // 1969-12-31T23:59:59 with fraction 999.
  const long long millis = floorDiv(micros, 1000);
  const long long seconds = floorDiv(millis, 1000);
  const long long days = floorDiv(seconds, 86400);
  const long long secondOfDay = seconds - days * 86400;
  const auto civil = civilFromDays(days);

  std::string out =
      fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", civil.year, civil.month, civil.day,
                  secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
  if (withFractionalSeconds_)
    out += fmt::format(".{:03}", millis - seconds * 1000);
  if (secondsFromGMT_ == 0) {
    out += 'Z';
  } else {
    // An offset of 19800 seconds is 330 minutes and is written +05:30.
    const int minutes = std::abs(secondsFromGMT_) / 60;
    out +=
        fmt::format("{}{:02}:{:02}", secondsFromGMT_ < 0 ? '-' : '+', minutes / 60, minutes % 60);
  }
  return out;
}

std::optional<Date> ISO8601DateFormatter::date(std::string_view text) const {
  // yyyy-MM-ddTHH:mm:ss
  if (text.size() < 20)
    return std::nullopt;
  const auto year = digits(text, 0, 4);
  const auto month = digits(text, 5, 2);
  const auto day = digits(text, 8, 2);
  const auto hour = digits(text, 11, 2);
  const auto minute = digits(text, 14, 2);
  const auto second = digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second)
    return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  // The month is tested before daysInMonth uses it.
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 59) {
    return std::nullopt;
  }

  std::size_t at = 19;
  double fraction = 0.0;
  if (at < text.size() && text[at] == '.') {
    // A fraction the setting does not expect is an error, not ignored.
    if (!withFractionalSeconds_)
      return std::nullopt;
    ++at;
    const std::size_t begin = at;
    double scale = 0.1;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Each digit weighs a tenth of the one before, so .25 adds 0.2 and then 0.05; any number of
      // digits is accepted.
      fraction += (text[at] - '0') * scale;
      scale /= 10.0;
      ++at;
    }
    if (at == begin)
      return std::nullopt;
  } else if (withFractionalSeconds_) {
    return std::nullopt;
  }

  int offset = 0;
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at] == '-' ? -1 : 1;
    const auto offsetHours = digits(text, at + 1, 2);
    const auto offsetMinutes = digits(text, at + 4, 2);
    // Both digit groups are checked first; the second proves that the text reaches past at + 3, so
    // the colon can be read.
    if (!offsetHours || !offsetMinutes || text[at + 3] != ':' || *offsetHours > 23 ||
        *offsetMinutes > 59) {
      return std::nullopt;
    }
    offset = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
    at += 6;
  } else {
    return std::nullopt;
  }
  // Nothing may follow the zone.
  if (at != text.size())
    return std::nullopt;

  const long long days = daysFromCivil(*year, *month, *day);
  // Local time minus its offset is UTC: 10:00:00+02:00 becomes 08:00:00.
  const long long seconds = days * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
  // Milliseconds, as the platform's formatter keeps them.
  const double millis = std::round(fraction * 1000.0) / 1000.0;
  return Date::fromTimeIntervalSince1970(static_cast<double>(seconds) + millis);
}

}  // namespace Platform
