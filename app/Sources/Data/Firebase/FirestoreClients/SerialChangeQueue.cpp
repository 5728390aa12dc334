/*
 * Runs queued coroutine jobs one at a time on the executor pool. A push appends under the mutex
 * and starts a drain only when none is running; that drain then pops and awaits jobs until it
 * finds the queue empty.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/SerialChangeQueue.hpp"

#include "platform/Concurrency/Asio.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

void SerialChangeQueue::push(Job job) {
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (running_) return;
    running_ = true;
  }
  const Platform::DependencyScope scope(values_);
  (void)Platform::spawn(Platform::Executors::pool(), drain(shared_from_this()));
}

bool SerialChangeQueue::isBusy() const {
  const std::lock_guard lock(mutex_);
  return running_;
}

Platform::Async<void> SerialChangeQueue::drain(std::shared_ptr<SerialChangeQueue> queue) {
  for (;;) {
    Job job;
    {
      const std::lock_guard lock(queue->mutex_);
      // The empty check and the flag change share one lock, so a concurrent push is either seen
      // here or starts a new drain.
      if (queue->jobs_.empty()) {
        queue->running_ = false;
        co_return;
      }
      job = std::move(queue->jobs_.front());
      queue->jobs_.pop_front();
    }
    try {
      auto running = job();
      co_await std::move(running);
    } catch (const std::exception& error) {
      Platform::Logger{"FirestoreClient"}.error("A cloud change could not be applied: {}",
                                                Platform::priv(std::string(error.what())));
    }
  }
}

}  // namespace Vorna
