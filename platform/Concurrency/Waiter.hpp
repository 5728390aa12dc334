#pragma once

#include "platform/Concurrency/AsyncFwd.hpp"

#include <functional>
#include <memory>
#include <mutex>

namespace Platform {

// One parked coroutine that some other code wakes, from any thread: the building block of sleeps,
// task values, task groups and signal queues. The coroutine resumes on its own executor, with its
// own task context. Cancelling the waiting task wakes it with `false`.
class Waiter : public std::enable_shared_from_this<Waiter> {
 public:
  // Called once, on the cancelling thread, when the waiting task is cancelled while parked.
  std::function<void()> onCancel;

  // Resumes the waiter (or lets a later wait() return at once). False when it was already woken,
  // cancelled or abandoned.
  bool wake();
  // Drops a parked coroutine without resuming it; its frame is destroyed through its executor.
  void abandon();
  // Not yet woken, cancelled or abandoned (parked, or about to park).
  bool isPending() const;

  // Waits for wake(): true when woken, false when the task was cancelled. One wait per waiter.
  [[nodiscard]] Async<bool> wait();

 private:
  enum class State { idle, parked, woken, done };
  struct Impl;
  void park(std::function<void(bool)> resume);
  void cancelNow();

  mutable std::mutex mutex_;
  State state_ = State::idle;
  std::function<void(bool)> resume_;
};

// Where parked waiters register while a TestMainLoop is installed, so that the loop can release
// every frame that is still parked on its io_context before it goes away.
namespace WaiterRegistry {
void waiterParked(const std::shared_ptr<Waiter>& waiter);
}

}  // namespace Platform
