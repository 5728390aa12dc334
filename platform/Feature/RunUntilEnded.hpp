#pragma once

// Running one operation of a feature test to its end while outside threads (a loopback fake
// server, an HTTP client's own thread) answer it, which TestMainLoop::runToCompletion cannot: the
// loop goes idle while a reply is on its way. Include from test programs only, before any Qt
// header (Qt defines `emit` as a macro, and asio has a member of that name).

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"

namespace Platform::Testing {

struct RunLimits {
  // The operation is cancelled, and an error thrown, when it has not ended by then.
  std::chrono::milliseconds limit = std::chrono::seconds(30);
  // When the loop is idle and something sleeps on `clock`, the clock moves by `step` (never
  // without a clock and a step).
  TestClock* clock = nullptr;
  std::chrono::milliseconds step{0};
};

// Runs the operation on the loop until it ends and answers its value or rethrows its error.
template <class T>
T runUntilEnded(TestMainLoop& loop, Async<T> op, RunLimits limits = {}) {
  auto task = spawn(loop.executor(), std::move(op));
  const auto deadline = std::chrono::steady_clock::now() + limits.limit;
  while (!task.isFinished()) {
    if (loop.runUntilIdle() == 0) {
      if (limits.clock != nullptr && limits.step.count() > 0 && limits.clock->pendingSleeps() > 0) {
        loop.advance(*limits.clock, limits.step);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      task.cancel();
      loop.runUntilIdle();
      throw std::runtime_error("the operation did not end in time");
    }
  }
  return task.resultNow();
}

// The error `run()` ended with, as E; a test failure when it ended otherwise.
template <class E, class Run>
std::optional<E> failureOf(Run&& run) {
  try {
    (void)run();
  } catch (const E& error) {
    return error;
  } catch (const std::exception& other) {
    ADD_FAILURE() << "another error: " << other.what();
    return std::nullopt;
  }
  ADD_FAILURE() << "no error";
  return std::nullopt;
}

}  // namespace Platform::Testing
