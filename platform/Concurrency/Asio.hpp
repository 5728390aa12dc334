#pragma once

// The heavy half of the runtime: asio itself and the templates that spawn, hop and group tasks.
// Include it in .cpp files that define coroutines; headers declare with Async.hpp. Include it
// before any Qt header (asio names a member `emit`, which Qt defines as a macro), or build that
// file with QT_NO_KEYWORDS.
//
// Raw asio::co_spawn / asio::post lose the task context (dependency values); use spawn, runOn,
// MainActor::run and Actor::onActor instead. asio::detached is never used: it swallows errors.

#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Concurrency/TaskContext.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Concurrency/Waiter.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/dispatch.hpp>
#include <asio/execution.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <concepts>
#include <functional>
#include <mutex>
#include <vector>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>

namespace Platform {

// An executor that runs every function with a task context installed: the context rides with
// the task's executor, so the start of a coroutine, each completed asio operation and each
// re-emitted cancellation find the task's values in the thread-local.
template <class Inner>
class ContextExecutor {
 public:
  ContextExecutor(Inner inner, TaskContext::Ptr context) noexcept
      : inner_(std::move(inner)), context_(std::move(context)) {}

  const Inner& inner() const noexcept { return inner_; }
  const TaskContext::Ptr& context() const noexcept { return context_; }

  template <class Function>
  void execute(Function&& function) const {
    asio::execution::execute(inner_, Scoped<std::decay_t<Function>>{
                                         context_, std::forward<Function>(function)});
  }

  template <class Property>
    requires asio::can_query<const Inner&, Property>::value
  decltype(auto) query(const Property& property) const
      noexcept(asio::is_nothrow_query<const Inner&, Property>::value) {
    return asio::query(inner_, property);
  }

  template <class Property>
    requires asio::can_require<const Inner&, Property>::value
  auto require(const Property& property) const {
    using Required = std::decay_t<decltype(asio::require(inner_, property))>;
    return ContextExecutor<Required>(asio::require(inner_, property), context_);
  }

  template <class Property>
    requires asio::can_prefer<const Inner&, Property>::value
  auto prefer(const Property& property) const {
    using Preferred = std::decay_t<decltype(asio::prefer(inner_, property))>;
    return ContextExecutor<Preferred>(asio::prefer(inner_, property), context_);
  }

  friend bool operator==(const ContextExecutor& a, const ContextExecutor& b) noexcept {
    return a.inner_ == b.inner_ && a.context_ == b.context_;
  }
  friend bool operator!=(const ContextExecutor& a, const ContextExecutor& b) noexcept {
    return !(a == b);
  }

 private:
  template <class Function>
  struct Scoped {
    TaskContext::Ptr context;
    Function function;
    void operator()() {
      ContextScope scope{std::move(context)};
      std::move(function)();
    }
  };

  Inner inner_;
  TaskContext::Ptr context_;
};

using TaskExecutor = ContextExecutor<Executor>;

// The executor `executor` holds if it is a T, else null. (asio 1.22's any_executor::target does
// not check the type itself.)
template <class T>
const T* executorTarget(const Executor& executor) noexcept {
  if (!executor || executor.target_type() != typeid(T)) return nullptr;
  return executor.target<T>();
}

// The executor without our context wrapper (spawning onto `co_await this_coro::executor` must not
// bring back the context the wrapper carries).
Executor unwrapExecutor(const Executor& executor);

namespace detail {

template <class T>
struct IsAsync : std::false_type {};
template <class T, class E>
struct IsAsync<asio::awaitable<T, E>> : std::true_type {};
template <class T>
inline constexpr bool isAsync = IsAsync<std::decay_t<T>>::value;

template <class T>
struct AsyncValue;
template <class T, class E>
struct AsyncValue<asio::awaitable<T, E>> {
  using type = T;
};

// Keeps a closure alive in a coroutine frame while the coroutine it makes runs (a coroutine
// lambda's captures live in the closure, not in its frame).
template <class Fn>
auto callKeepingClosure(Fn fn) -> std::invoke_result_t<Fn&> {
  auto running = fn();
  co_return co_await std::move(running);
}

// Runs a synchronous closure as a coroutine step.
template <class Fn>
auto callSynchronously(Fn fn) -> Async<std::invoke_result_t<Fn&>> {
  co_return fn();
}

template <class Op>
auto asAsync(Op op) {
  if constexpr (isAsync<Op>) {
    return op;
  } else if constexpr (isAsync<std::invoke_result_t<Op&>>) {
    return callKeepingClosure(std::move(op));
  } else {
    return callSynchronously(std::move(op));
  }
}

// The cancellation a hop forwards to its child, emitted only on the child's serial executor and
// never once the child's body has ended (its handlers would be gone).
struct ForwardedCancellation {
  asio::cancellation_signal signal;
  bool ended = false;  // touched only on the child's executor
};

// Emits on the child's executor unless the child has ended. Out of line: Qt's `emit` macro would
// break the member call in a header that Qt code includes.
void forwardCancellation(ForwardedCancellation& forward, asio::cancellation_type type);

struct MarkEnded {
  ForwardedCancellation* forward;
  ~MarkEnded() { forward->ended = true; }
};

template <class T>
Async<void> runHopped(Async<T> op, std::optional<T>* out, std::shared_ptr<ForwardedCancellation> forward) {
  MarkEnded ended{forward.get()};
  out->emplace(co_await std::move(op));
}

inline Async<void> runHopped(Async<void> op, std::optional<std::monostate>* out,
                             std::shared_ptr<ForwardedCancellation> forward) {
  MarkEnded ended{forward.get()};
  co_await std::move(op);
  out->emplace();
}

struct BodyEnded {
  TaskStateBase* state;
  ~BodyEnded() { state->bodyEnded(); }
};

template <class T>
Async<void> taskBody(std::shared_ptr<TaskState<T>> state, Async<T> op) {
  BodyEnded ended{state.get()};
  if (state->isCancelled()) throw CancellationError{};
  if constexpr (std::is_void_v<T>) {
    co_await std::move(op);
  } else {
    state->result.emplace(co_await std::move(op));
  }
}

struct TaskFinished {
  std::shared_ptr<TaskStateBase> state;
  void operator()(std::exception_ptr error) noexcept { state->finish(std::move(error)); }
};

asio::cancellation_signal& signalOf(TaskStateBase& state);
Executor makeStrand(const Executor& executor);

}  // namespace detail

// Runs `op` on another (serial) executor with the caller's task context and resumes the caller on
// its own executor with the result or the error. Cancelling the caller cancels `op`; the
// cancellation crosses over on `serial`'s own thread.
template <class T>
[[nodiscard]] Async<T> runOn(Executor serial, Async<T> op) {
  serial = unwrapExecutor(serial);
  auto context = TaskContext::current();
  auto cancellation = co_await asio::this_coro::cancellation_state;
  if (cancellation.cancelled() != asio::cancellation_type::none) throw CancellationError{};

  auto forward = std::make_shared<detail::ForwardedCancellation>();
  auto slot = cancellation.slot();
  if (slot.is_connected()) {
    slot.assign([forward, serial](asio::cancellation_type type) {
      asio::post(serial, [forward, type] { detail::forwardCancellation(*forward, type); });
    });
  }
  struct ClearSlot {
    asio::cancellation_slot slot;
    ~ClearSlot() {
      if (slot.is_connected()) slot.clear();
    }
  } clear{slot};

  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
  std::optional<Stored> result;
  auto child = detail::runHopped(std::move(op), &result, forward);
  auto token = asio::bind_cancellation_slot(forward->signal.slot(), asio::use_awaitable);
  auto hop = asio::co_spawn(TaskExecutor{serial, context}, std::move(child), token);
  co_await std::move(hop);
  if constexpr (!std::is_void_v<T>) {
    co_return std::move(*result);
  }
}

// Runs `op` on the caller's own executor with another task context (the awaitable form of a
// dependency override).
template <class T>
[[nodiscard]] Async<T> withContext(TaskContext::Ptr context, Async<T> op) {
  auto current = co_await asio::this_coro::executor;
  auto inner = unwrapExecutor(current);
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
  std::optional<Stored> result;
  auto forward = std::make_shared<detail::ForwardedCancellation>();
  auto child = detail::runHopped(std::move(op), &result, forward);
  // Same executor as the caller: the child may share the caller's cancellation slot.
  auto hop = asio::co_spawn(TaskExecutor{inner, std::move(context)}, std::move(child),
                            asio::use_awaitable);
  co_await std::move(hop);
  if constexpr (!std::is_void_v<T>) {
    co_return std::move(*result);
  }
}

// Starts an unstructured task on its own strand over `executor`, with the current task context.
// `op` is an Async<T> or a nullary closure returning one (kept alive while it runs). The task
// starts later, never inside this call.
template <class Op>
auto spawn(Executor executor, Op op) {
  auto async = detail::asAsync(std::move(op));
  using T = typename detail::AsyncValue<decltype(async)>::type;
  auto state = std::make_shared<detail::TaskState<T>>(detail::makeStrand(unwrapExecutor(executor)));
  TaskHandle<T> handle{state};
  auto body = detail::taskBody<T>(state, std::move(async));
  // Started from a posted handler: co_spawn's own start dispatches, which runs inline when the
  // caller is on a pool thread (or inside the test loop), and spawn must never run the body inline.
  // The cancellation slot is then also wired on the task's strand, where it is emitted.
  asio::post(state->strand(), [state, body = std::move(body)]() mutable {
    auto& signal = detail::signalOf(*state);
    asio::co_spawn(TaskExecutor{state->strand(), state->context()}, std::move(body),
                   asio::bind_cancellation_slot(signal.slot(), detail::TaskFinished{state}));
  });
  return handle;
}

// The same on the pool chosen by the priority (see TaskPriority).
template <class Op>
  requires(!std::convertible_to<Op, Executor>)
auto spawn(Op op, TaskPriority priority = TaskPriority::medium) {
  return spawn(Executors::pool(priority), std::move(op));
}

// Runs `action` on the main actor after `delay` on `clock` (the warning banner's 3.0 s clear).
// The timer is an unstructured task: cancel the handle to drop it.
class Clock;
TaskHandle<void> scheduleOnMain(std::shared_ptr<Clock> clock, Duration delay, std::function<void()> action);

template <class Fn>
auto MainActor::run(Fn fn) {
  return runOn(executor(), detail::asAsync(std::move(fn)));
}

namespace detail {

// An actor's operation awaited from the actor's own turn (a step of an undo group calling the
// store, say) runs in place: the caller already holds the strand and resumes on it, so a hop would
// only queue the operation behind the strand's other work and come back. Anywhere else it hops.
template <class T>
Async<T> runOnActor(Executor serial, Async<T> op) {
  const auto current = co_await asio::this_coro::executor;
  if (unwrapExecutor(current) != serial) co_return co_await runOn(std::move(serial), std::move(op));
  const auto cancellation = co_await asio::this_coro::cancellation_state;
  if (cancellation.cancelled() != asio::cancellation_type::none) throw CancellationError{};
  co_return co_await std::move(op);
}

}  // namespace detail

template <class Op>
auto Actor::onActor(Op op) const {
  return detail::runOnActor(serial_, detail::asAsync(std::move(op)));
}

// Children that run concurrently, each its own task with the current context; next() gives
// their results in the order they finish. Destroying the group cancels the children that still
// run; a cancelled parent awaiting next() cancels them too.
//   Platform::TaskGroup<Reply> group;
//   group.add(callTool(call));
//   group.add(timeout(clock, 30s));
//   while (auto reply = co_await group.next()) { ... }
template <class T>
class TaskGroup {
 public:
  using Next = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

  explicit TaskGroup(TaskPriority priority = TaskPriority::medium)
      : executor_(Executors::pool(priority)), shared_(std::make_shared<Shared>()) {}
  explicit TaskGroup(Executor executor) : executor_(std::move(executor)), shared_(std::make_shared<Shared>()) {}
  ~TaskGroup() { cancelAll(); }
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  template <class Op>
  void add(Op op) {
    auto handle = spawn(executor_, std::move(op));
    static_assert(std::is_same_v<decltype(handle), TaskHandle<T>>, "the child's result type must be T");
    {
      std::lock_guard lock(shared_->mutex);
      ++shared_->running;
      shared_->children.push_back(handle);
    }
    handle.onFinish([weak = std::weak_ptr<Shared>(shared_), id = handle.id()] {
      if (auto shared = weak.lock()) shared->finished(id);
    });
  }

  // The next child to finish: its value (none / false once every child has been taken), or its
  // error rethrown.
  [[nodiscard]] Async<Next> next() {
    auto shared = shared_;
    for (;;) {
      std::shared_ptr<Waiter> waiter;
      std::optional<TaskHandle<T>> done;
      {
        std::lock_guard lock(shared->mutex);
        if (!shared->done.empty()) {
          done = shared->done.front();
          shared->done.pop_front();
        } else if (shared->running == 0) {
          co_return Next{};
        } else {
          waiter = std::make_shared<Waiter>();
          shared->waiter = waiter;
        }
      }
      if (done) {
        auto value = done->value();
        if constexpr (std::is_void_v<T>) {
          co_await std::move(value);
          co_return true;
        } else {
          auto result = co_await std::move(value);
          co_return Next{std::move(result)};
        }
      }
      auto waiting = waiter->wait();
      const bool woken = co_await std::move(waiting);
      if (!woken) {
        cancelAllOf(*shared);
        throw CancellationError{};
      }
    }
  }

  // Waits for every child, ignoring values; rethrows the first error after all have ended.
  [[nodiscard]] Async<void> waitForAll() {
    std::exception_ptr first;
    for (;;) {
      std::exception_ptr error;
      bool more = false;
      try {
        auto step = next();
        auto got = co_await std::move(step);
        more = static_cast<bool>(got);
      } catch (...) {
        error = std::current_exception();
        more = true;
      }
      if (error && isCancellation(error) && !first) {
        auto asking = isTaskCancelled();
        const bool cancelled = co_await std::move(asking);
        if (cancelled) std::rethrow_exception(error);
      }
      if (error && !first) first = error;
      if (!more) break;
    }
    if (first) std::rethrow_exception(first);
  }

  void cancelAll() { cancelAllOf(*shared_); }

  bool isEmpty() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->running == 0 && shared_->done.empty();
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::size_t running = 0;
    std::deque<TaskHandle<T>> done;
    std::vector<TaskHandle<T>> children;
    std::shared_ptr<Waiter> waiter;

    void finished(const void* id) {
      std::shared_ptr<Waiter> wake;
      {
        std::lock_guard lock(mutex);
        const auto found = std::find_if(children.begin(), children.end(),
                                        [&](const TaskHandle<T>& child) { return child.id() == id; });
        if (found == children.end()) return;
        --running;
        done.push_back(std::move(*found));
        children.erase(found);
        wake = std::move(waiter);
      }
      if (wake) wake->wake();
    }
  };

  static void cancelAllOf(Shared& shared) {
    std::vector<TaskHandle<T>> children;
    {
      std::lock_guard lock(shared.mutex);
      children = shared.children;
    }
    for (const auto& child : children) child.cancel();
  }

  Executor executor_;
  std::shared_ptr<Shared> shared_;
};

template <class T>
T TestMainLoop::runToCompletion(Async<T> op) {
  auto task = spawn(executor(), std::move(op));
  runUntilIdle();
  if (!task.isFinished()) throw std::logic_error("runToCompletion: the operation is still suspended");
  return task.resultNow();
}

}  // namespace Platform
