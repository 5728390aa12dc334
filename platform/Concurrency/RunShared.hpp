#pragma once

#include <cstddef>
#include <functional>

namespace Platform {

// How many parts a look at `count` things is split into: one below `sharedFrom`, else a few (at most four,
// and no more than the machine has cores).
std::size_t partsFor(std::size_t count, std::size_t sharedFrom);

// Hands one job to a pool of threads.
using PostToPool = std::function<void(std::function<void()>)>;

// Runs `part` for each of [0, parts) on a pool and the calling thread, and returns once all have
// run. The calling thread takes every part no pool thread has begun, so it never waits on work
// queued behind others, nor on a pool that is its own thread (a test's loop). A part that throws
// has its error rethrown here. Without `post`, the parts share the process's pool.
void runShared(std::size_t parts, const std::function<void(std::size_t)>& part);
void runShared(std::size_t parts, const std::function<void(std::size_t)>& part, const PostToPool& post);

}  // namespace Platform
