#pragma once

// The light header for asynchronous code: what a declaration such as
//   [[nodiscard]] Platform::Async<std::vector<TaskDo>> fetchTasks(std::string projectID);
// needs, without the rest of asio. Code that defines coroutines includes
// "platform/Concurrency/Asio.hpp" instead.

#include <asio/awaitable.hpp>

#include <chrono>
#include <exception>
#include <stdexcept>

namespace Platform {

// An asynchronous operation: a lazily started asio coroutine. Nothing runs until it is awaited,
// spawned or run on an actor, so every function returning one is [[nodiscard]].
template <class T = void>
using Async = asio::awaitable<T>;

// The executor everything runs on: a strand, the pool, the main actor, always wrapped so that the
// task's context travels with it (see Asio.hpp).
using Executor = asio::any_io_executor;

// Durations and instants of the continuous clocks, in nanoseconds; chrono literals convert
// implicitly (`clock->sleep(120ms)`).
using Duration = std::chrono::nanoseconds;

// Thrown by a cancelled sleep, by checkCancellation() in a cancelled task and by awaiting a
// cancelled task's value.
class CancellationError : public std::runtime_error {
 public:
  CancellationError() : std::runtime_error("The task was cancelled.") {}
};

// True for a CancellationError and for asio's "operation aborted" error, which every asio await
// throws once its task is cancelled. A cancellation that escapes a task ends it silently.
bool isCancellation(const std::exception_ptr& error) noexcept;

// Ends a cancelled task here with a CancellationError; returns at once otherwise. For loops that
// do long synchronous work between awaits.
[[nodiscard]] Async<void> checkCancellation();

// Whether the running task has been cancelled, without throwing.
[[nodiscard]] Async<bool> isTaskCancelled();
// The same for synchronous code running inside a task (false outside any task).
bool isCurrentTaskCancelled() noexcept;

}  // namespace Platform
