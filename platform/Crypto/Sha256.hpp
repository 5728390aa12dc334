#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Platform {

// SHA-256 (FIPS 180-4).
struct Sha256 {
  using Digest = std::array<std::uint8_t, 32>;

  static Digest hash(std::span<const std::uint8_t> bytes);
  static Digest hash(std::string_view text);  // over the text's bytes as they are (UTF-8)

  // 64 lower-case hex digits.
  static std::string hexString(const Digest& digest);
};

}  // namespace Platform
