#pragma once

// The one JSON writer of the program's own byte forms. nlohmann's `dump` writes a whole double as
// 86400.0, never escapes "/", and turns NaN into null; the documents and messages we write need
// 86400, "\/" and a refusal instead.

#include <string>

#include "platform/Base/JsonFwd.hpp"

namespace Platform {

struct JsonWriteOptions {
  // Two spaces per level, one member or element a line, `"key" : value`; compact writes no blank.
  bool pretty = false;
  // Members of every object, nested ones included, in ascending byte order of their keys;
  // otherwise in the order the value holds them.
  bool sortKeys = false;
  // "/" inside strings written "\/".
  bool escapeSlashes = false;
  // "`" inside strings written "\u0060", so that a fence of backticks cannot appear in the text.
  bool escapeBackticks = false;

  static JsonWriteOptions compact() { return {}; }
  // The form of the text the program embeds in chat messages and caches of its own: pretty, sorted,
  // slashes escaped.
  static JsonWriteOptions prettySorted() { return {.pretty = true, .sortKeys = true, .escapeSlashes = true}; }
};

// The text of `value`. Whole doubles within 2^53 are written without a fraction ("86400"); other
// doubles in the shortest form that reads back to the same value. A non-finite number or a string
// that is not UTF-8 throws JsonError (malformed, naming the key path where it stands).
std::string writeJson(const Json& value, const JsonWriteOptions& options = {});

}  // namespace Platform
