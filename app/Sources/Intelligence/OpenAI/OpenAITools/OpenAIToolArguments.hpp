#pragma once

// How the tools read the model's arguments and write their answers. A value counts only when it
// has the JSON type the schema gives: only a JSON boolean is a boolean and only an integral JSON
// number an integer; anything else reads as missing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/ChatCompletions/JSONValue.hpp"

namespace Vorna::OpenAIToolArguments {

// The argument object of a call's argument text: the empty object for text that is not a JSON object.
Platform::Json object(std::string_view text);

std::optional<std::string> string(const Platform::Json& arguments, std::string_view key);
std::optional<bool> boolean(const Platform::Json& arguments, std::string_view key);
std::optional<std::int64_t> integer(const Platform::Json& arguments, std::string_view key);
// `limit` clamped into [low, high], or `fallback` when it is not an integer.
std::int64_t limit(const Platform::Json& arguments, std::int64_t low, std::int64_t high, std::int64_t fallback);

// A date argument. A text of exactly 10 characters that reads as "yyyy-MM-dd" is that day in the
// user's calendar and time zone: its start, or for an end bound its last second. Other texts are
// read by ISO8601Parsing (date-times with their own zone).
std::optional<Platform::Date> startDate(std::string_view text);
std::optional<Platform::Date> endDate(std::string_view text);
bool isDateOnly(std::string_view text);

// Schema pieces.
Platform::JSONValue typed(std::string_view type);
Platform::JSONValue objectSchema(Platform::JSONValue::Object properties, std::vector<std::string> required = {});

// The rows as JSON lines: one compact object a line ("/" written "\/"), joined by line feeds, the
// empty text without rows. A row that cannot be written becomes `failed` (none: it is left out).
std::string jsonLines(const std::vector<Platform::Json>& rows, std::optional<std::string_view> failed = std::nullopt);
// One compact JSON text, "/" written "\/".
std::string compact(const Platform::Json& value);

}  // namespace Vorna::OpenAIToolArguments
