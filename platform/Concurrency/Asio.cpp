/*
 * Holds the non-template parts of the coroutine runtime: unwrapping executors, recognising and
 * checking cancellation, and delayed work on the main actor. Cancellation shows up either as a
 * state that a coroutine asks for or as an exception, and the helpers here cover both forms.
 */
#include "platform/Concurrency/Asio.hpp"

#include "platform/Concurrency/Clock.hpp"

#include <asio/error.hpp>

#include <system_error>

namespace Platform {

Executor unwrapExecutor(const Executor& executor) {
  Executor result = executor;
  while (const auto* wrapped = executorTarget<TaskExecutor>(result)) {
    // Copied out before the assignment, because wrapped points into result and would dangle once
    // result is replaced.
    Executor inner = wrapped->inner();
    result = std::move(inner);
  }
  return result;
}

namespace detail {

Executor makeStrand(const Executor& executor) { return asio::make_strand(executor); }

void forwardCancellation(ForwardedCancellation& forward, asio::cancellation_type type) {
  if (!forward.ended) forward.signal.emit(type);
}

}  // namespace detail

bool isCancellation(const std::exception_ptr& error) noexcept {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const CancellationError&) {
    return true;
  } catch (const std::system_error& e) {
    // Asio reports a cancelled operation with this error code, so it counts the same as
    // CancellationError.
    return e.code() == asio::error::operation_aborted;
  } catch (...) {
    return false;
  }
}

Async<bool> isTaskCancelled() {
  // Either sign is enough: the current task's cancellation, or one that reached this coroutine
  // through its asio slot.
  if (isCurrentTaskCancelled()) co_return true;
  const auto cancellation = co_await asio::this_coro::cancellation_state;
  co_return cancellation.cancelled() != asio::cancellation_type::none;
}

Async<void> checkCancellation() {
  auto asking = isTaskCancelled();
  const bool cancelled = co_await std::move(asking);
  if (cancelled) throw CancellationError{};
}

namespace {

Async<void> runAfter(ClockRef clock, Duration delay, std::function<void()> action) {
  auto sleeping = clock->sleep(delay);
  // If the sleep throws, for instance on cancellation, the action is skipped.
  co_await std::move(sleeping);
  action();
}

}  // namespace

TaskHandle<void> scheduleOnMain(std::shared_ptr<Clock> clock, Duration delay, std::function<void()> action) {
  return spawn(MainActor::executor(), runAfter(std::move(clock), delay, std::move(action)));
}

}  // namespace Platform
