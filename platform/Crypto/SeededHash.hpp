#pragma once

// A 64-bit hash of texts, keyed once per process with 16 secure random bytes: SipHash-1-3, the
// keyed hash that hash tables use against chosen collisions. Values are stable within one run of the
// program and differ between runs, so they may name things on screen but are never stored.
//
//   const std::uint64_t h = Platform::seededHash("task", taskId);
//
// Each text is fed with its length after it, so ("ab", "c") and ("a", "bc") hash apart. Pure and
// safe to call from any thread.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <string_view>

namespace Platform {

// The hash of the texts, in order, under the process's key.
std::uint64_t seededHash(std::initializer_list<std::string_view> parts);

template <class... Parts>
  requires(sizeof...(Parts) > 0 && (std::is_convertible_v<const Parts&, std::string_view> && ...))
std::uint64_t seededHash(const Parts&... parts) {
  return seededHash({std::string_view(parts)...});
}

// SipHash with `compressionRounds` and `finalizationRounds` of the message under `key`, as a
// little-endian 64-bit value (the check against the published vectors uses 2 and 4).
std::uint64_t sipHash(std::span<const std::uint8_t> message, const std::array<std::uint8_t, 16>& key,
                      int compressionRounds, int finalizationRounds);

}  // namespace Platform
