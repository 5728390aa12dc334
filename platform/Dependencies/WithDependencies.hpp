#pragma once

// The awaitable form of a dependency override, for coroutine code (includes asio).

#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Platform {

// Runs `op` on the caller's executor with the current values changed by `modify`; everything it
// awaits, spawns or hops to keeps them, and the caller's own values are back afterwards.
//   co_await Platform::withDependencies([&](auto& d) { d.set<UUIDKey>(fixed); }, addTask(task));
template <class Modify, class T>
  requires std::invocable<Modify&, DependencyValues&>
[[nodiscard]] Async<T> withDependencies(Modify modify, Async<T> op) {
  auto values = DependencyValues::current();
  modify(values);
  return withContext(contextWithDependencies(TaskContext::current(), std::move(values)), std::move(op));
}

}  // namespace Platform
