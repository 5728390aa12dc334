#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
struct Base64 {
  static std::string encode(std::span<const std::uint8_t> bytes);

  // Strict: only alphabet characters, a length that is a multiple of four, and at most two "="
  // at the very end. White space, line breaks, the URL-safe alphabet and missing padding all give
  // no value.
  static std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

  // The URL- and file-name-safe form (RFC 4648 section 5: "-" and "_" for "+" and "/"), written
  // without padding, as OAuth's PKCE values and JSON Web Tokens carry it.
  static std::string encodeURL(std::span<const std::uint8_t> bytes);
  // Reads the URL-safe alphabet with or without "=" padding (a padded text must be padded whole);
  // the standard alphabet's "+" and "/", white space and a length that no encoding has give no value.
  static std::optional<std::vector<std::uint8_t>> decodeURL(std::string_view text);
};

}  // namespace Platform
