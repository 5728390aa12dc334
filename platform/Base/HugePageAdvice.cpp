/*
 * Advises the kernel to use huge pages for the whole pages inside a large block.
 */
#include "platform/Base/HugePageAdvice.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace Platform {

bool adviseHugePages(const void* block, std::size_t bytes) noexcept {
  if (block == nullptr || bytes < hugePageAdviceMinimum) return false;
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return false;
  const auto page = static_cast<std::uintptr_t>(pageSize);
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  // Keeps begin + bytes below from wrapping around.
  if (begin > UINTPTR_MAX - bytes) return false;
  // madvise needs a page-aligned start. With 4096-byte pages, 0x1010 rounds up to 0x2000, leaving
  // out the partial page.
  const std::uintptr_t first = (begin + page - 1) / page * page;  // the block's first whole page
  const std::uintptr_t last = (begin + bytes) / page * page;      // the end of its last whole page
  if (last <= first) return false;
  return madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0;
}

}  // namespace Platform
