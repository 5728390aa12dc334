/*
 * Reads typed values out of a model's argument object and builds the schemas and JSON texts the
 * tools send back. The typed readers share one lookup and report a wrong type the same way as a
 * missing key, so callers handle a single "no value" case. Date readers try a local calendar day
 * first and fall back to ISO 8601 parsing.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"

#include <cmath>
#include <limits>

#include "app/Sources/Utils/ISO8601Parsing.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/JsonWriter.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna::OpenAIToolArguments {
namespace {

// The pointer refers into `arguments` and is valid only while that object lives unchanged. A key
// holding JSON null is still found; the type checks of the readers turn it away.
const Platform::Json* member(const Platform::Json& arguments, std::string_view key) {
  if (!arguments.is_object()) return nullptr;
  const auto found = arguments.find(key);
  return found == arguments.end() ? nullptr : &*found;
}

// The local day a "yyyy-MM-dd" text names: its start in the current calendar.
std::optional<Platform::Date> localDay(std::string_view text) {
  // None here is not final: startDate() and endDate() then try the ISO 8601 parser.
  if (!isDateOnly(text)) return std::nullopt;
  const auto calendar = Platform::Calendar::current();
  // The fixed POSIX locale keeps the user's regional settings out of the parsing, while the
  // calendar's zone makes the day a local one.
  const Platform::DateFormatter formatter("yyyy-MM-dd", Platform::Locale::enUSPOSIX(), calendar.timeZone());
  const auto parsed = formatter.date(text);
  if (!parsed) return std::nullopt;
  return calendar.startOfDay(*parsed);
}

}  // namespace

Platform::Json object(std::string_view text) {
  // With exceptions switched off, malformed text yields a discarded value, which the next line
  // tests.
  auto parsed = Platform::Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return Platform::Json::object();
  return parsed;
}

std::optional<std::string> string(const Platform::Json& arguments, std::string_view key) {
  const auto* value = member(arguments, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<bool> boolean(const Platform::Json& arguments, std::string_view key) {
  const auto* value = member(arguments, key);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::int64_t> integer(const Platform::Json& arguments, std::string_view key) {
  const auto* value = member(arguments, key);
  if (value == nullptr) return std::nullopt;
  // Unsigned values are handled first so that one above the signed maximum saturates instead of
  // wrapping to a negative number.
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    return number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(number);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_number_float()) {
    const double number = value->get<double>();
    // 3.0 reads as 3, while 3.5 counts as missing rather than being rounded.
    if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
    // Casting a double outside the 64-bit range is undefined, so values from 9.2e18, just below
    // the real limit of about 9.223e18, go straight to the limit.
    if (number >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (number <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

std::int64_t limit(const Platform::Json& arguments, std::int64_t low, std::int64_t high, std::int64_t fallback) {
  const auto value = integer(arguments, "limit");
  if (!value) return fallback;
  // With bounds 1 and 100, a request for 500 gives 100 and one for -3 gives 1. `low` must not
  // exceed `high`, and `fallback` is returned unclamped.
  return std::clamp(*value, low, high);
}

bool isDateOnly(std::string_view text) { return text.size() == 10; }

std::optional<Platform::Date> startDate(std::string_view text) {
  if (auto day = localDay(text)) return day;
  return ISO8601Parsing::parseDate(text);
}

std::optional<Platform::Date> endDate(std::string_view text) {
  if (auto day = localDay(text)) {
    const auto calendar = Platform::Calendar::current();
    // Adding a calendar day instead of 86400 seconds keeps the end right on days of 23 or 25
    // hours. For "2025-03-04" this gives 23:59:59 of that day.
    if (auto next = calendar.dateByAdding(Platform::Calendar::Component::day, 1, *day)) {
      return next->addingTimeInterval(-1);
    }
    return day->addingTimeInterval(86400 - 1);
  }
  return ISO8601Parsing::parseEndDate(text);
}

Platform::JSONValue typed(std::string_view type) {
  return Platform::JSONValue::object({{"type", Platform::JSONValue::string(std::string(type))}});
}

Platform::JSONValue objectSchema(Platform::JSONValue::Object properties, std::vector<std::string> required) {
  Platform::JSONValue::Object schema{{"type", Platform::JSONValue::string("object")},
                                     {"properties", Platform::JSONValue::object(std::move(properties))}};
  // The "required" key is left out altogether when no property is required.
  if (!required.empty()) {
    Platform::JSONValue::Array names;
    for (auto& name : required) names.push_back(Platform::JSONValue::string(std::move(name)));
    schema.push_back({"required", Platform::JSONValue::array(std::move(names))});
  }
  return Platform::JSONValue::object(std::move(schema));
}

std::string compact(const Platform::Json& value) { return Platform::writeJson(value, {.escapeSlashes = true}); }

std::string jsonLines(const std::vector<Platform::Json>& rows, std::optional<std::string_view> failed) {
  std::string text;
  bool first = true;
  for (const auto& row : rows) {
    std::string line;
    try {
      line = compact(row);
    } catch (const Platform::JsonError&) {
      // A skipped row leaves no blank line, since the separator is written only ahead of a line
      // that is kept.
      if (!failed) continue;
      line = std::string(*failed);
    }
    // A flag is used instead of testing `text`, because an empty `failed` text in the first row
    // leaves `text` empty yet still counts as a line.
    if (!first) text += '\n';
    text += line;
    first = false;
  }
  return text;
}

}  // namespace Vorna::OpenAIToolArguments
