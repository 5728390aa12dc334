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
};

}  // namespace Platform
