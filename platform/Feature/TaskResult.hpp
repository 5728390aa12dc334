#pragma once

// Turning an operation's error into a value an action can carry:
//
//   auto result = co_await Platform::taskResult(client.search(query));   // TaskResult<Hits>
//   co_await send(SearchResponse{std::move(result)});
//
// A cancellation is not a result: it is rethrown, so a cancelled effect ends there.

#include <exception>
#include <expected>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/Concurrency/Async.hpp"
#include "platform/Feature/Failure.hpp"

namespace Platform {

template <class T>
[[nodiscard]] Async<TaskResult<T>> taskResult(Async<T> op) {
  std::optional<Failure> failure;
  std::exception_ptr cancelled;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(op);
      co_return TaskResult<void>{};
    } else {
      T value = co_await std::move(op);
      co_return TaskResult<T>(std::move(value));
    }
  } catch (...) {
    std::exception_ptr error = std::current_exception();
    if (isCancellation(error)) {
      cancelled = std::move(error);
    } else {
      failure.emplace(Failure::current());
    }
  }
  if (cancelled) {
    std::rethrow_exception(cancelled);
  }
  co_return TaskResult<T>(std::unexpect, std::move(*failure));
}

}  // namespace Platform
