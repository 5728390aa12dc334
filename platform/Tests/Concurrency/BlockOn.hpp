#pragma once

#include "platform/Concurrency/Asio.hpp"

#include <future>

namespace Platform::Testing {

// Runs `op` as a task on the live pool and blocks the test thread until it ends (no sleeping:
// the thread waits on the task's own completion). Gives its value or rethrows its error.
template <class T>
T blockOn(Async<T> op) {
  auto task = spawn(std::move(op));
  std::promise<void> ended;
  auto future = ended.get_future();
  task.onFinish([&ended] { ended.set_value(); });
  future.wait();
  return task.resultNow();
}

}  // namespace Platform::Testing
