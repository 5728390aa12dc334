#pragma once

// A race of an operation against a clock. Include from .cpp files only: it pulls in Asio.hpp.

#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Clock.hpp"

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Platform {

// The operation of withTimeout did not end in time and was cancelled.
class TimeoutError : public std::runtime_error {
 public:
  TimeoutError() : std::runtime_error("The operation took too long.") {}
};

namespace detail {
template <class T>
Async<T> failAfter(ClockRef clock, Duration duration) {
  auto sleeping = clock->sleep(duration);
  co_await std::move(sleeping);
  throw TimeoutError{};
}
}  // namespace detail

// Runs `operation` and a timer of `duration` on `clock` (a negative duration counts as none) as two
// children: the first to end decides and the other is cancelled. The operation's value or error
// wins when it ends first; otherwise TimeoutError. Either way this returns only once both children
// have ended, so an operation slow to honour its cancellation holds the caller until it returns,
// and its late result is dropped.
template <class T>
[[nodiscard]] Async<T> withTimeout(ClockRef clock, Duration duration, Async<T> operation) {
  if (duration < Duration::zero()) duration = Duration::zero();
  TaskGroup<T> group;
  group.add(std::move(operation));
  group.add(detail::failAfter<T>(std::move(clock), duration));
  using Stored = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;
  Stored first{};
  std::exception_ptr error;
  try {
    auto next = group.next();
    first = co_await std::move(next);
  } catch (...) {
    error = std::current_exception();
  }
  group.cancelAll();
  if (error && isCancellation(error)) {
    auto asking = isTaskCancelled();
    if (co_await std::move(asking)) std::rethrow_exception(error);  // the caller itself was cancelled
  }
  try {
    auto rest = group.next();
    (void)co_await std::move(rest);
  } catch (...) {
    // the loser's end (its cancellation, or a late error) is not the outcome
  }
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) {
    co_return std::move(*first);
  }
}

}  // namespace Platform
