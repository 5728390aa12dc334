#pragma once

namespace Platform {

// Keeps the memory the program frees for its next allocations instead of handing it back to the
// system at once. On the virtual machines the program often runs in, the first touch of each fresh
// page costs tens of microseconds, so a list of 100,000 tasks built, dropped and built again for
// the next render would spend most of its time faulting in pages it held a moment before. Blocks
// up to 32 MB come from the heap rather than from a mapping of their own, and up to 128 MB left
// free at the top of a heap stays there. What the program holds at its peak does not change.
// Call once, first thing in main(), before any thread starts.
void reuseFreedMemory();

}  // namespace Platform
