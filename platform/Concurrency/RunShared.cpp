/*
 * Runs numbered parts of one job on the calling thread and the pool together, and returns once
 * they have finished. Posted jobs and the caller's own loop compete to claim parts, so when the
 * pool is busy the caller runs whatever is still unclaimed.
 */
#include "platform/Concurrency/RunShared.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <asio/post.hpp>

#include "platform/Concurrency/Executors.hpp"

namespace Platform {

std::size_t partsFor(std::size_t count, std::size_t sharedFrom) {
  // hardware_concurrency() may return 0 when unknown, which the clamp raises to 1; 16 hardware
  // threads give 4 parts.
  return count < sharedFrom ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

void runShared(std::size_t parts, const std::function<void(std::size_t)>& part) {
  const auto pool = Executors::pool(TaskPriority::userInitiated);
  runShared(parts, part, [&pool](std::function<void()> job) { asio::post(pool, std::move(job)); });
}

void runShared(std::size_t parts, const std::function<void(std::size_t)>& part, const PostToPool& post) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<bool> claimed;
    std::size_t running = 0;
    const std::function<void(std::size_t)>* part = nullptr;  // read only by a part that was claimed
    std::exception_ptr error;
  };
  const auto shared = std::make_shared<Shared>();
  shared->claimed.assign(parts, false);
  shared->part = &part;
  const auto claim = [](Shared& s, std::size_t p) {
    const std::lock_guard lock(s.mutex);
    if (s.claimed[p]) return false;
    s.claimed[p] = true;
    ++s.running;
    return true;
  };
  const auto run = [](Shared& s, std::size_t p) {
    std::exception_ptr error;
    try {
      (*s.part)(p);
    } catch (...) {
      error = std::current_exception();
    }
    const std::lock_guard lock(s.mutex);
    if (error && !s.error) s.error = error;
    --s.running;
    s.finished.notify_all();
  };
  for (std::size_t p = 1; p < parts; ++p) {
    post([shared, p, claim, run] {
      // A job that starts after the caller has returned finds its part claimed and stops, without
      // following the pointer to `part`, which may be gone by then.
      if (claim(*shared, p)) run(*shared, p);
    });
  }
  for (std::size_t p = 0; p < parts; ++p) {
    if (claim(*shared, p)) run(*shared, p);
  }
  std::unique_lock lock(shared->mutex);
  // The loop above leaves no part unclaimed, so zero running means all have ended, even if some
  // threw.
  shared->finished.wait(lock, [&] { return shared->running == 0; });
  if (shared->error) std::rethrow_exception(shared->error);
}

}  // namespace Platform
