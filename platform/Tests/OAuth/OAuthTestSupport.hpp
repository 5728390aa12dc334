#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

#include "platform/Concurrency/Asio.hpp"
#include "platform/OAuth/OAuthError.hpp"

namespace Platform::Testing {

namespace detail {
template <class T>
Async<std::variant<T, std::exception_ptr>> caught(Async<T> op) {
  try {
    co_return co_await std::move(op);
  } catch (...) {
    co_return std::current_exception();
  }
}
}  // namespace detail

// Runs a task on the pool and waits for its end on this thread (the sign-in's listener, the fake
// and the HTTP client all answer on threads of their own), at most `limit`. The task itself never
// fails: its error comes back here, so no failure is reported as one nobody awaited.
template <class T>
T finish(Async<T> op, std::chrono::seconds limit = std::chrono::seconds(30)) {
  auto task = spawn(detail::caught(std::move(op)));
  auto done = std::make_shared<std::promise<void>>();
  auto ended = done->get_future();
  task.onFinish([done] { done->set_value(); });
  if (ended.wait_for(limit) != std::future_status::ready) {
    task.cancel();
    throw std::runtime_error("the task did not end in time");
  }
  auto outcome = task.resultNow();
  if (auto* error = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*error);
  return std::get<T>(std::move(outcome));
}

// The kind of OAuthError a task ended with; nothing when it succeeded.
template <class T>
std::optional<OAuthError> oauthError(Async<T> op) {
  try {
    (void)finish(std::move(op));
  } catch (const OAuthError& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace Platform::Testing
