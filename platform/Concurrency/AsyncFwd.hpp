#pragma once

// The runtime, in brief.
//
// Declaring (headers include only this file, which names the coroutine type without asio):
//   [[nodiscard]] Platform::Async<std::vector<TaskDo>> fetchTasks(std::string projectID);
// Coroutines take their inputs by value, and every closure or other non-trivial temporary is named
// before it is awaited (g++ 12 may destroy a temporary made inside a co_await expression twice):
//   auto fetching = db.fetchTasks(id);
//   auto tasks = co_await std::move(fetching);
//
// A file that writes a coroutine (co_await, co_return) or calls one includes Async.hpp (the
// coroutine type itself); one that spawns, hops or groups tasks includes
// "platform/Concurrency/Asio.hpp", before any Qt header:
//   auto task = Platform::spawn(refresh(userID));           // own strand over the pool; never inline
//   task.cancel();                                          // sleeps end with CancellationError
//   co_await Platform::MainActor::run([&] { show(); });     // hop onto the main actor and back
//   class Cache : public Platform::Actor { ... return onActor(op); };   // serial, re-entrant at awaits
//   Platform::TaskGroup<Reply> group; group.add(a()); group.add(b()); co_await group.next();
//   co_await clock->sleep(120ms);                           // clock = Dependency<ContinuousClockKey>
//   Platform::scheduleOnMain(clock, 3s, clearWarning);      // a timer that fires on the main actor
//   co_await Platform::checkCancellation();                 // in long loops
//
// The task context (dependency values) travels with spawn, runOn/onActor hops and every await;
// raw asio::co_spawn / asio::post would lose it, and asio::detached would swallow errors.
// Tests: Platform::TestMainLoop (one thread; installs itself as the main actor and the pools) and
// Platform::TestClock, driven by loop.runUntilIdle() and loop.advance(clock, duration).

#include <chrono>
#include <exception>
#include <stdexcept>

// asio's coroutine and executor types, named without their headers (Async.hpp brings them).
namespace asio {
class any_io_executor;
template <typename T, typename Executor>
class awaitable;
}  // namespace asio

namespace Platform {

// An asynchronous operation: a lazily started asio coroutine. Nothing runs until it is awaited,
// spawned or run on an actor, so every function returning one is [[nodiscard]].
template <class T = void>
using Async = asio::awaitable<T, asio::any_io_executor>;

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
