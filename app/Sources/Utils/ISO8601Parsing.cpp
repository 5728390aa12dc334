/*
 * Reads dates from text by trying one format after another; the first that parses wins. Both
 * public functions share the two helpers and differ only in what a bare day means.
 */
#include "app/Sources/Utils/ISO8601Parsing.hpp"

#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna::ISO8601Parsing {
namespace {

std::optional<Platform::Date> parseDateTime(std::string_view text) {
  if (auto date = Platform::ISO8601DateFormatter(true).date(text)) return date;
  return Platform::ISO8601DateFormatter(false).date(text);
}

std::optional<Platform::Date> parseDay(std::string_view text) {
  const Platform::DateFormatter formatter("yyyy-MM-dd", Platform::Locale::enUSPOSIX(),
                                          *Platform::TimeZone::fromIdentifier("GMT"));
  return formatter.date(text);
}

}  // namespace

std::optional<Platform::Date> parseDate(std::string_view text) {
  if (auto date = parseDateTime(text)) return date;
  return parseDay(text);
}

std::optional<Platform::Date> parseEndDate(std::string_view text) {
  if (auto date = parseDateTime(text)) return date;
  // Midnight plus 86399 seconds: "2024-03-05" gives 23:59:59 that day. GMT has no clock changes,
  // so the sum holds for every day.
  if (auto day = parseDay(text)) return day->addingTimeInterval(86400 - 1);
  return std::nullopt;
}

}  // namespace Vorna::ISO8601Parsing
