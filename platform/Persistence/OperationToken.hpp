#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Platform {

// Names one operation (one undo step) whose store changes a context captures apart from every
// other operation's.
struct OperationToken {
  std::uint64_t value = 0;

  // A token no other call of this process has returned.
  static OperationToken make();

  constexpr bool operator==(const OperationToken&) const = default;
  constexpr auto operator<=>(const OperationToken&) const = default;
};

}  // namespace Platform

template <>
struct std::hash<Platform::OperationToken> {
  std::size_t operator()(Platform::OperationToken token) const noexcept {
    return std::hash<std::uint64_t>{}(token.value);
  }
};
