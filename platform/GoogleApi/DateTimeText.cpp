/*
 * Converts between instants or days and their texts by integer arithmetic on day and second
 * counts. Writing rounds to milliseconds first and then splits them into day, time and fraction.
 * Reading moves one position, `at`, through the text; each helper advances it past what it
 * accepts, and a text counts only if the position ends exactly at its end. Both date-time readers
 * share readParts() and differ in whether they demand an offset or refuse one.
 */
#include "platform/GoogleApi/DateTimeText.hpp"

#include <cmath>
#include <cstdio>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateComponents.hpp"
#include "platform/Base/Locale.hpp"

namespace Platform::GoogleApi {
namespace {

constexpr long long secondsPerDay = 86400;
// Days from 1970-01-01 to 2001-01-01, the reference date of Date.
constexpr long long referenceDays = daysFromCivil(2001, 1, 1);

// Rounds down where plain division rounds towards zero, so that remainders are never negative for
// a positive divisor: -1 by 1000 gives -1, leaving 999, not 0 leaving -1.
long long floorDivide(long long value, long long divisor) {
  const long long quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Reads exactly `count` digits at `at`, moving past them.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
  // On failure `at` stays where it was, since it moves only after the last digit is read.
  if (at + count > text.size())
    return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

bool expect(std::string_view text, std::size_t& at, char wanted) {
  if (at >= text.size() || text[at] != wanted)
    return false;
  ++at;
  return true;
}

// The month must be 1 to 12, as it indexes the table; fullDate() tests that first.
int daysInMonth(long long year, int month) {
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : lengths[month - 1];
}

std::optional<CivilDate> fullDate(std::string_view text, std::size_t& at) {
  const auto year = digits(text, at, 4);
  if (!year || !expect(text, at, '-'))
    return std::nullopt;
  const auto month = digits(text, at, 2);
  if (!month || *month < 1 || *month > 12 || !expect(text, at, '-'))
    return std::nullopt;
  const auto day = digits(text, at, 2);
  // The day is held against its own month and year: "2024-02-29" passes, "2023-02-29" does not.
  if (!day || *day < 1 || *day > daysInMonth(*year, *month))
    return std::nullopt;
  return CivilDate{*year, *month, *day};
}

}  // namespace

std::string DateTimeText::write(Date instant) {
  // Rounding comes before the split so that a carry reaches every field: 59.9996 s becomes 60000
  // ms and is written as the next minute, not as a fraction of 1000. One millisecond before 1970
  // is -1 ms: second -1 with fraction 999, day -1 with 86399 s of the day, hence
  // "1969-12-31T23:59:59.999Z".
  const auto milliseconds =
      static_cast<long long>(std::llround(instant.timeIntervalSince1970() * 1000.0));
  const long long seconds = floorDivide(milliseconds, 1000);
  const long long fraction = milliseconds - seconds * 1000;
  const long long days = floorDivide(seconds, secondsPerDay);
  const long long ofDay = seconds - days * secondsPerDay;
  const CivilDate day = civilFromDays(days);
  char buffer[64];
  int length =
      std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02lld:%02lld:%02lld", day.year,
                    day.month, day.day, ofDay / 3600, ofDay / 60 % 60, ofDay % 60);
  if (fraction != 0)
    length += std::snprintf(buffer + length, sizeof buffer - static_cast<std::size_t>(length),
                            ".%03lld", fraction);
  return std::string(buffer, static_cast<std::size_t>(length)) + "Z";
}

std::string DateTimeText::write(CivilDate day) {
  char buffer[32];
  const int length =
      std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d", day.year, day.month, day.day);
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::optional<CivilDate> DateTimeText::readDate(std::string_view text) {
  std::size_t at = 0;
  const auto day = fullDate(text, at);
  // Text after the day, even a time, makes the whole reading fail.
  if (!day || at != text.size())
    return std::nullopt;
  return day;
}

namespace {

// The parts of a date-time text: its wall time and, when it has one, its offset.
struct DateTimeParts {
  CivilDate day;
  int hour = 0, minute = 0, second = 0;
  double fraction = 0;
  // Empty means that no offset was written, which differs from 0 for "Z": the two readers choose
  // by it.
  std::optional<long long> offsetSeconds;
};

std::optional<DateTimeParts> readParts(std::string_view text) {
  std::size_t at = 0;
  DateTimeParts parts;
  const auto day = fullDate(text, at);
  if (!day || at >= text.size() || (text[at] != 'T' && text[at] != 't'))
    return std::nullopt;
  parts.day = *day;
  ++at;
  const auto hour = digits(text, at, 2);
  if (!hour || *hour > 23 || !expect(text, at, ':'))
    return std::nullopt;
  const auto minute = digits(text, at, 2);
  if (!minute || *minute > 59 || !expect(text, at, ':'))
    return std::nullopt;
  const auto second = digits(text, at, 2);
  // A leap second, written as 60, is refused.
  if (!second || *second > 59)
    return std::nullopt;
  parts.hour = *hour;
  parts.minute = *minute;
  parts.second = *second;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const std::size_t first = at;
    double scale = 0.1;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and 5 * 0.01. Digits past
      // the precision of a double are still consumed.
      parts.fraction += (text[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    // A point needs at least one digit after it.
    if (at == first)
      return std::nullopt;
  }
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
    parts.offsetSeconds = 0;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at] == '-' ? -1 : 1;
    ++at;
    const auto offsetHours = digits(text, at, 2);
    if (!offsetHours || *offsetHours > 23 || !expect(text, at, ':'))
      return std::nullopt;
    const auto offsetMinutes = digits(text, at, 2);
    if (!offsetMinutes || *offsetMinutes > 59)
      return std::nullopt;
    // The sign covers hours and minutes alike: "-03:30" is -12600 s.
    parts.offsetSeconds = sign * (*offsetHours * 3600LL + *offsetMinutes * 60LL);
  }
  if (at != text.size())
    return std::nullopt;
  return parts;
}

// Seconds since the reference date of the wall time read as UTC.
long long wallSeconds(const DateTimeParts& parts) {
  // daysFromCivil() counts from 1970, while Date counts from 2001, hence the subtraction.
  const long long days = daysFromCivil(parts.day.year, parts.day.month, parts.day.day) - referenceDays;
  return days * secondsPerDay + parts.hour * 3600LL + parts.minute * 60LL + parts.second;
}

}  // namespace

std::optional<Date> DateTimeText::readDateTime(std::string_view text) {
  const auto parts = readParts(text);
  if (!parts || !parts->offsetSeconds)
    return std::nullopt;
  // Local time is UTC plus the offset, so the offset is taken away: "2001-01-01T01:00:00.5+01:00"
  // is 3600 - 3600 + 0.5, half a second after the reference date. The fraction joins last, which
  // keeps the rest in whole numbers.
  return Date(static_cast<double>(wallSeconds(*parts) - *parts->offsetSeconds) + parts->fraction);
}

std::optional<Date> DateTimeText::readLocalDateTime(std::string_view text, const TimeZone& zone) {
  const auto parts = readParts(text);
  // A text with an offset already names its instant, so the zone must not be applied to it.
  if (!parts || parts->offsetSeconds)
    return std::nullopt;
  const Calendar calendar(zone, Locale::enUSPOSIX());
  DateComponents wall;
  wall.year = static_cast<int>(parts->day.year);
  wall.month = parts->day.month;
  wall.day = parts->day.day;
  wall.hour = parts->hour;
  wall.minute = parts->minute;
  wall.second = parts->second;
  const auto instant = calendar.dateFrom(wall);
  if (!instant)
    return std::nullopt;
  // The components carry whole seconds only, so the fraction is added to the instant found.
  return instant->addingTimeInterval(parts->fraction);
}

}  // namespace Platform::GoogleApi
