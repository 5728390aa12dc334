#pragma once

#include <cstddef>

namespace Platform {

// Blocks smaller than this are left alone: their page faults cost little.
inline constexpr std::size_t hugePageAdviceMinimum = std::size_t{8} << 20;

// Asks the kernel to back a large block, allocated but not filled yet, with huge pages where the
// system gives them on request. Filling a fresh 100 MB block then takes a few dozen page faults
// instead of some 25,000, which is most of the cost of building a list of that size. Only advice:
// the block's contents and use stay as they are, and a system without huge pages ignores it. Only
// the whole pages inside the block are advised. Returns whether the advice was given.
bool adviseHugePages(const void* block, std::size_t bytes) noexcept;

}  // namespace Platform
