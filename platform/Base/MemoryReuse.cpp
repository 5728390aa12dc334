#include "platform/Base/MemoryReuse.hpp"

#include <malloc.h>

namespace Platform {

void reuseFreedMemory() {
  // The largest threshold the allocator accepts for blocks served from a heap.
  constexpr int largestHeapBlock = 32 * 1024 * 1024;
  constexpr int keptAtTop = 128 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, keptAtTop);
}

}  // namespace Platform
