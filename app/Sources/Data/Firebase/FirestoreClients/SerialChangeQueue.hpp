#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

// Runs a listener's change handlers one after another, in the order they arrived: a change that
// awaits the store does not let the next one overtake it (a modify and then a remove of one record
// must land in that order). The delivery thread only enqueues and returns. A handler's failure is
// its own to log; the queue goes on with the next. Handlers run with the dependency values that
// were current where the queue was made (the listener's start), not the delivery thread's.
class SerialChangeQueue : public std::enable_shared_from_this<SerialChangeQueue> {
 public:
  using Job = std::function<Platform::Async<void>()>;

  // Made only as a shared object (std::make_shared): the running drain holds it.
  void push(Job job);
  // True while a job runs or waits (tests wait for this to turn false).
  bool isBusy() const;
  // `read()` now, on the calling thread, with the queue's values: what the delivery thread asks of
  // this program before it enqueues (whether cloud sync is on) is this program's answer.
  template <class Read>
  auto withItsValues(Read read) const {
    const Platform::DependencyScope scope(values_);
    return read();
  }

 private:
  static Platform::Async<void> drain(std::shared_ptr<SerialChangeQueue> queue);

  const Platform::DependencyValues values_ = Platform::DependencyValues::current();
  mutable std::mutex mutex_;
  std::deque<Job> jobs_;
  bool running_ = false;
};

}  // namespace Vorna
