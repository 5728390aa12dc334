#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform {

// The memory-hard key derivation of RFC 7914, through the library's key-derivation interface: a
// key of 32 bytes from a passphrase, a salt and a cost. Each doubling of `n` doubles both the time
// and the memory (128 · r · n bytes) a guess costs.
struct Scrypt {
  struct Cost {
    std::uint64_t n = std::uint64_t{1} << 15;  // a power of two above 1
    std::uint32_t r = 8;
    std::uint32_t p = 1;
    bool operator==(const Cost&) const = default;
  };
  static constexpr std::size_t keySize = 32;
  using Key = std::array<std::uint8_t, keySize>;

  // Throws ScryptError when the cost is not one the derivation takes or the library fails.
  static Key derive(std::string_view passphrase, std::span<const std::uint8_t> salt, Cost cost);
};

class ScryptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Platform
