/*
 * Builds a formatter on each call and configures it with the caller's locale, the zone if its
 * identifier resolves, and styles that leave out the date.
 */
#include "app/Sources/Intelligence/ShortTimeFormatter.hpp"

#include "platform/Base/TimeZone.hpp"

namespace Vorna {

Platform::DateFormatter shortTimeFormatter(std::string_view timeZoneIdentifier, const Platform::Locale& locale) {
  Platform::DateFormatter formatter;
  formatter.setLocale(locale);
  if (const auto zone = Platform::TimeZone::fromIdentifier(timeZoneIdentifier))
    formatter.setTimeZone(*zone);
  formatter.setDateStyle(Platform::DateFormatter::Style::noStyle);
  formatter.setTimeStyle(Platform::DateFormatter::Style::shortStyle);
  return formatter;
}

}  // namespace Vorna
