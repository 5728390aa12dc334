#pragma once

#include <cstddef>
#include <functional>

namespace Platform {

// How many parts share a look at `count` things: one below `sharedFrom`, else a few (at most four,
// and no more than the machine has cores).
std::size_t sharesFor(std::size_t count, std::size_t sharedFrom);

// Runs `part` for each of [0, parts) on the shared pool and the calling thread, and returns once
// all have run. The calling thread takes every part no pool thread has begun, so it never waits on
// work queued behind others, nor on a pool that is its own thread (a test's loop). A part that
// throws has its error rethrown here.
void runShared(std::size_t parts, const std::function<void(std::size_t)>& part);

}  // namespace Platform
