#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// A 128-bit identifier. New ones are random (version 4) from the system's secure generator; the
// text form is upper-case, 8-4-4-4-12 hex digits, and parsing accepts either case.
class UUID {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  UUID();  // a new random identifier
  constexpr explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

  static std::optional<UUID> fromString(std::string_view text);
  static constexpr UUID zero() { return UUID(Bytes{}); }

  std::string uuidString() const;
  constexpr const Bytes& bytes() const { return bytes_; }

  constexpr bool operator==(const UUID&) const = default;
  constexpr auto operator<=>(const UUID&) const = default;

 private:
  Bytes bytes_;
};

// Fills the buffer from the kernel's secure random source; throws std::system_error when the
// source cannot be read, so nothing ever proceeds with guessable bytes.
void secureRandomBytes(void* buffer, std::size_t count);

}  // namespace Platform

template <>
struct std::hash<Platform::UUID> {
  std::size_t operator()(const Platform::UUID& uuid) const noexcept;
};
