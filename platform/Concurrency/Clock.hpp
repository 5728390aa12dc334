#pragma once

#include "platform/Concurrency/AsyncFwd.hpp"

#include <chrono>
#include <memory>

namespace Platform {

// A point on a continuous clock: the time since the clock's own start.
using Instant = std::chrono::time_point<std::chrono::steady_clock, Duration>;

// A clock that measures durations and sleeps: the `continuousClock` dependency. Sleeps end early
// with a CancellationError when their task is cancelled (also when it was cancelled before).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
  [[nodiscard]] virtual Async<void> sleep(Duration duration) = 0;
  [[nodiscard]] Async<void> sleepUntil(Instant deadline);
};

using ClockRef = std::shared_ptr<Clock>;

// The live clock: the monotonic steady clock. Its timers run on the pool, whatever executor the
// sleeping task resumes on.
class ContinuousClock final : public Clock {
 public:
  Instant now() const override;
  [[nodiscard]] Async<void> sleep(Duration duration) override;

  static ClockRef shared();
};

}  // namespace Platform
