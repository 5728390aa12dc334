#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

// Calls `work(index)` once for every index below `count`, on the calling thread and up to
// `threads - 1` threads of its own, and returns once every call has returned; each thread takes
// the next index not yet taken, so a slow item holds up only its own thread. The calls must not
// touch shared state unguarded; each writes its result into a slot of its index. The first
// exception a call throws is thrown here once every thread is done (indices not yet taken by then
// are skipped).
template <class Work>
void forEachIndex(std::size_t count, unsigned threads, const Work& work) {
  const std::size_t helpers = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, count > 0 ? count - 1 : 0);
  if (helpers == 0) {
    for (std::size_t index = 0; index < count; ++index) work(index);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto run = [&] {
    for (std::size_t index = next++; index < count && !failed; index = next++) {
      try {
        work(index);
      } catch (...) {
        const std::lock_guard lock(failureLock);
        if (!failure) failure = std::current_exception();
        failed = true;
      }
    }
  };
  {
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    for (std::size_t helper = 0; helper < helpers; ++helper) pool.emplace_back(run);
    run();
  }  // joined
  if (failure) std::rethrow_exception(failure);
}

}  // namespace Platform
