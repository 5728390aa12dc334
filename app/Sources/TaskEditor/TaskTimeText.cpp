/*
 * Turns loosely typed text into a time of day, and puts a time of day onto another date. Typed
 * text is first reduced to the characters a clock time can hold, then offered to the formatter,
 * and only when that refuses is it tried as a bare hour. The normalizing function prints the
 * parsed date through the same formatter that read it, so both directions share one locale and
 * zone.
 */
#include "app/Sources/TaskEditor/TaskTimeText.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "platform/Base/Text.hpp"

namespace Vorna {

namespace {

using Component = Platform::Calendar::Component;

// Keeps decimal digits of any script, ':', 'a', 'm' and 'p', in their order.
std::string cleaned(std::string_view lowered) {
  std::string out;
  std::int32_t at = 0;
  const auto length = static_cast<std::int32_t>(lowered.size());
  while (at < length) {
    // U8_NEXT moves `at` past the whole character, so its start is kept to copy all of its bytes;
    // digits outside ASCII take more than one.
    const std::int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(lowered.data(), at, length, c);
    if (c < 0) continue;  // a broken byte sequence is dropped like any other character
    if (u_isdigit(c) || c == ':' || c == 'a' || c == 'm' || c == 'p') {
      out.append(lowered.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    }
  }
  return out;
}

bool isAsciiWholeNumber(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<Platform::Date> parseTimeString(std::string_view text, const Platform::DateFormatter& formatter) {
  const std::string kept = cleaned(Platform::Text::lowercased(text));
  if (auto clock = formatter.date(kept)) return clock;
  if (!isAsciiWholeNumber(kept)) return std::nullopt;
  // Leading zeros carry no value: "007" is hour 7. A number too long to be an hour is no hour.
  const auto firstDigit = kept.find_first_not_of('0');
  // Text of zeros alone has no first non-zero digit and counts as hour 0, so "000" ends up as
  // "00:00".
  const std::string digits = firstDigit == std::string::npos ? std::string("0") : kept.substr(firstDigit);
  if (digits.size() > 4) return std::nullopt;
  const std::string hour = digits.size() < 2 ? "0" + digits : digits;
  return formatter.date(hour + ":00");
}

std::string normalizedTimeString(std::string_view text, const Platform::Calendar& calendar) {
  const Platform::DateFormatter formatter("HH:mm", calendar.locale(), calendar.timeZone());
  const auto parsed = parseTimeString(text, formatter);
  return parsed ? formatter.string(*parsed) : std::string("Invalid");
}

std::optional<Platform::Date> combineTimeOfDay(Platform::Date timeSource, Platform::Date daySource,
                                               const Platform::Calendar& calendar) {
  const auto time = calendar.dateComponents({Component::hour, Component::minute}, timeSource);
  // The era is included because a year number alone does not fix the year in calendars that have
  // several eras. A time of 09:30 put onto a day at 14:05:20 gives 09:30:20.
  auto day = calendar.dateComponents({Component::era, Component::year, Component::month, Component::day,
                                      Component::hour, Component::minute, Component::second,
                                      Component::nanosecond},
                                     daySource);
  day.hour = time.hour;
  day.minute = time.minute;
  return calendar.dateFrom(day);
}

}  // namespace Vorna
