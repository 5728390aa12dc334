#pragma once

#include "platform/Concurrency/Async.hpp"
#include "platform/Concurrency/TaskContext.hpp"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace Platform {

class Waiter;

namespace detail {

// The shared part of one spawned task: its own strand (all cancellation happens there), its
// cancellation flag and its outcome. Its context is the spawning code's, plus the task's own
// cancellation flag for checkCancellation().
class TaskStateBase : public std::enable_shared_from_this<TaskStateBase> {
 public:
  explicit TaskStateBase(Executor strand);
  virtual ~TaskStateBase();
  TaskStateBase(const TaskStateBase&) = delete;
  TaskStateBase& operator=(const TaskStateBase&) = delete;

  const Executor& strand() const noexcept { return strand_; }
  const std::shared_ptr<const TaskContext>& context() const noexcept { return context_; }
  void cancel();
  bool isCancelled() const noexcept { return cancelled_->load(std::memory_order_acquire); }
  bool isFinished() const noexcept { return finished_.load(std::memory_order_acquire); }
  std::exception_ptr error() const;

  // The task's end, once: wakes every awaiter; an error nobody can see any more is reported.
  void finish(std::exception_ptr error) noexcept;
  // Waits for finish(); throws CancellationError when the awaiting task is cancelled meanwhile.
  [[nodiscard]] Async<void> waitFinished();
  // Called (once, on the finishing thread) after the task ended; used by task groups.
  void setOnFinish(std::function<void()> onFinish);

  // Marks, on the task's strand, that its body has ended: no cancellation is emitted afterwards.
  void bodyEnded() noexcept;
  // A weak marker that some handle is alive; errors are reported only when none is.
  std::weak_ptr<const void> handles;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Executor strand_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
  std::shared_ptr<const TaskContext> context_;
  std::atomic<bool> finished_{false};

  friend struct TaskStateAccess;
};

template <class T>
class TaskState final : public TaskStateBase {
 public:
  using TaskStateBase::TaskStateBase;
  std::optional<T> result;  // written on the task's strand before finish()
};

template <>
class TaskState<void> final : public TaskStateBase {
 public:
  using TaskStateBase::TaskStateBase;
};

}  // namespace detail

// Where errors of tasks nobody awaits go. The default logs them (category "Task"); tests may install
// their own. Cancellations are never reported.
namespace TaskErrors {
using Reporter = std::function<void(std::exception_ptr)>;
Reporter install(Reporter reporter);  // returns the previous one
void report(std::exception_ptr error) noexcept;
}  // namespace TaskErrors

// A cancellable handle to one task, of any result type.
class AnyTaskHandle {
 public:
  AnyTaskHandle() = default;
  AnyTaskHandle(std::shared_ptr<detail::TaskStateBase> state, std::shared_ptr<const void> marker)
      : state_(std::move(state)), marker_(std::move(marker)) {}

  // Cancels the task: its sleeps end with CancellationError and every later asio await throws.
  void cancel() const {
    if (state_) state_->cancel();
  }
  bool isCancelled() const noexcept { return state_ && state_->isCancelled(); }
  bool isFinished() const noexcept { return state_ && state_->isFinished(); }
  explicit operator bool() const noexcept { return state_ != nullptr; }

  // Waits for the task to end, ignoring its outcome (CancellationError if the waiter is cancelled).
  [[nodiscard]] Async<void> finished() const { return state_->waitFinished(); }

  // Calls `onFinish` once the task has ended (at once when it already has), on the finishing
  // thread.
  void onFinish(std::function<void()> onFinish) const { state_->setOnFinish(std::move(onFinish)); }
  // Identifies the task: equal for every handle of one task.
  const void* id() const noexcept { return state_.get(); }

 protected:
  std::shared_ptr<detail::TaskStateBase> state_;
  std::shared_ptr<const void> marker_;
};

// The handle spawn() returns. Dropping it leaves the task running (an unstructured task); an error
// that ends a task whose handles are all gone is reported through TaskErrors.
template <class T = void>
class TaskHandle : public AnyTaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<detail::TaskState<T>> state)
      : AnyTaskHandle(state, std::make_shared<int>(0)), typed_(std::move(state)) {
    typed_->handles = marker_;
  }

  // Waits for the task's end and gives its value, or rethrows its error (a cancelled task's is a
  // CancellationError).
  [[nodiscard]] Async<T> value() const {
    auto state = typed_;
    auto waiting = state->waitFinished();
    co_await std::move(waiting);
    if (auto error = state->error()) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) {
      co_return *state->result;
    }
  }

  // The outcome of a finished task, without waiting: its value, or its error rethrown.
  T resultNow() const {
    if (!typed_->isFinished()) throw std::logic_error("the task has not finished");
    if (auto error = typed_->error()) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) {
      return *typed_->result;
    }
  }

 private:
  std::shared_ptr<detail::TaskState<T>> typed_;
};

// Cancels its task when destroyed (a task owned by an object, such as a listener loop).
class ScopedTask {
 public:
  ScopedTask() = default;
  ScopedTask(AnyTaskHandle task) : task_(std::move(task)) {}  // NOLINT: implicit on purpose
  ScopedTask(ScopedTask&&) noexcept = default;
  ScopedTask& operator=(ScopedTask&& other) noexcept {
    task_.cancel();
    task_ = std::move(other.task_);
    return *this;
  }
  ~ScopedTask() { task_.cancel(); }
  const AnyTaskHandle& get() const noexcept { return task_; }

 private:
  AnyTaskHandle task_;
};

}  // namespace Platform
