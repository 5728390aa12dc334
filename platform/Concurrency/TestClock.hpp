#pragma once

#include "platform/Concurrency/Clock.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Platform {

class Waiter;

// A clock that only moves when a test says so. A sleep parks its task until the clock is advanced
// past its deadline; TestMainLoop::advance fires the due sleeps one at a time, in deadline order
// (equal deadlines in the order they were started), and lets the woken work run before the next.
// It starts at zero; now() is the time advanced so far.
class TestClock final : public Clock {
 public:
  TestClock() = default;
  ~TestClock() override;

  Instant now() const override;
  [[nodiscard]] Async<void> sleep(Duration duration) override;

  // Moves the clock to `target`, waking every sleep due by then in order, without running the
  // woken tasks (TestMainLoop::advance runs them between wake-ups; prefer it).
  void advance(Duration by);

  // The earliest pending deadline, or none; sleeps of cancelled tasks are not pending.
  std::optional<Instant> nextDeadline() const;
  std::size_t pendingSleeps() const;

  // Wakes the earliest sleep due at or before `target`, setting the clock to its deadline.
  // False when none is due.
  bool fireNext(Instant target);
  // Sets now() forward to `target` (never backwards).
  void moveTo(Instant target);

 private:
  struct Sleeper {
    Instant deadline;
    std::uint64_t sequence;
    std::shared_ptr<Waiter> waiter;
  };
  mutable std::mutex mutex_;
  Instant now_{};
  std::uint64_t nextSequence_ = 0;
  std::vector<Sleeper> sleepers_;
};

}  // namespace Platform
