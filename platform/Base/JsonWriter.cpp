/*
 * Serialises a JSON tree to text by recursive descent. writeJson hands an empty string to a
 * Writer, whose value() dispatches on the type of a node; array() and object() call value() again
 * for their children, passing a longer key path and a depth one greater. The path serves error
 * messages, the depth the indentation. Output is appended to one string that a throw abandons, so
 * a caller gets the whole text or an error.
 */
#include "platform/Base/JsonWriter.hpp"

#include <nlohmann/json.hpp>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Base/JsonError.hpp"

namespace Platform {
namespace {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t offset = 0;
  // U8_NEXT moves offset past one sequence and sets codePoint negative when it is ill-formed;
  // empty text passes.
  while (offset < length) {
    UChar32 codePoint = 0;
    U8_NEXT(bytes, offset, length, codePoint);
    if (codePoint < 0) return false;
  }
  return true;
}

class Writer {
 public:
  Writer(const JsonWriteOptions& options, std::string& out) : options_(options), out_(out) {}

  void value(const Json& json, const std::string& path, int depth) {
    switch (json.type()) {
      case Json::value_t::null:
        out_ += "null";
        return;
      case Json::value_t::boolean:
        out_ += json.get<bool>() ? "true" : "false";
        return;
      case Json::value_t::number_integer:
        appendNumber(json.get<std::int64_t>());
        return;
      case Json::value_t::number_unsigned:
        appendNumber(json.get<std::uint64_t>());
        return;
      case Json::value_t::number_float:
        appendDouble(json.get<double>(), path);
        return;
      case Json::value_t::string:
        string(json.get_ref<const std::string&>(), path);
        return;
      case Json::value_t::array:
        array(json, path, depth);
        return;
      case Json::value_t::object:
        object(json, path, depth);
        return;
      case Json::value_t::binary:
      case Json::value_t::discarded:
        break;
    }
    throw JsonError(JsonError::Kind::malformed, path, "not a JSON value");
  }

 private:
  // to_chars ignores the locale and writes no terminator, so result.ptr marks the end. A 64-bit
  // integer takes at most 20 characters.
  template <class Integer>
  void appendNumber(Integer number) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    out_.append(buffer.data(), result.ptr);
  }

  void appendDouble(double number, const std::string& path) {
    if (!std::isfinite(number)) throw JsonError(JsonError::Kind::malformed, path, "not a finite number");
    // 2^53: every whole double below it is exactly an int64, and reads back the same.
    constexpr double exactLimit = 9007199254740992.0;
    // 86400.0 becomes "86400" through the integer path, while 0.5 and whole values from 2^53 up go
    // to to_chars. The check above keeps out "inf" and "nan", which to_chars would write and JSON
    // cannot hold.
    if (std::trunc(number) == number && std::fabs(number) < exactLimit) {
      appendNumber(static_cast<std::int64_t>(number));
      return;
    }
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    out_.append(buffer.data(), result.ptr);
  }

  void string(const std::string& text, const std::string& path) {
    // Once this holds, the loop can copy bytes of 0x80 and above untouched: no byte of a
    // multi-byte sequence equals an ASCII character.
    if (!isUtf8(text)) throw JsonError(JsonError::Kind::malformed, path, "not UTF-8 text");
    out_ += '"';
    for (const char c : text) {
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '\b':
          out_ += "\\b";
          break;
        case '\f':
          out_ += "\\f";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        case '/':
          out_ += options_.escapeSlashes ? "\\/" : "/";
          break;
        case '`':
          out_ += options_.escapeBackticks ? "\\u0060" : "`";
          break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr std::string_view hex = "0123456789abcdef";
            out_ += "\\u00";
            out_ += hex[(static_cast<unsigned char>(c) >> 4) & 0x0F];
            out_ += hex[static_cast<unsigned char>(c) & 0x0F];
          } else {
            out_ += c;
          }
      }
    }
    out_ += '"';
  }

  void newline(int depth) {
    if (!options_.pretty) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  void array(const Json& json, const std::string& path, int depth) {
    if (json.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    std::size_t index = 0;
    for (const auto& element : json) {
      if (index > 0) out_ += ',';
      newline(depth + 1);
      value(element, path + "[" + std::to_string(index) + "]", depth + 1);
      ++index;
    }
    // Back at the container's own depth, so the closing bracket lines up with the line that opened
    // it.
    newline(depth);
    out_ += ']';
  }

  void object(const Json& json, const std::string& path, int depth) {
    if (json.empty()) {
      out_ += "{}";
      return;
    }
    // Sorting pointers avoids copying whole subtrees and leaves the value's own order unchanged.
    // They stay valid because json is not modified during the write.
    std::vector<std::pair<const std::string*, const Json*>> members;
    members.reserve(json.size());
    for (auto it = json.begin(); it != json.end(); ++it) members.emplace_back(&it.key(), &it.value());
    if (options_.sortKeys) {
      std::stable_sort(members.begin(), members.end(),
                       [](const auto& a, const auto& b) { return *a.first < *b.first; });
    }
    out_ += '{';
    bool first = true;
    for (const auto& [key, member] : members) {
      if (!first) out_ += ',';
      first = false;
      newline(depth + 1);
      // Inside "tasks[2]" the key "title" gives "tasks[2].title"; at the top the key stands alone.
      // A key that is not UTF-8 is reported under this same path.
      const std::string memberPath = path.empty() ? *key : path + "." + *key;
      string(*key, memberPath);
      out_ += options_.pretty ? " : " : ":";
      value(*member, memberPath, depth + 1);
    }
    newline(depth);
    out_ += '}';
  }

  const JsonWriteOptions& options_;
  std::string& out_;
};

}  // namespace

std::string writeJson(const Json& value, const JsonWriteOptions& options) {
  std::string out;
  Writer(options, out).value(value, "", 0);
  return out;
}

}  // namespace Platform
