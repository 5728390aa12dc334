/*
 * Parks each sleep as a deadline and a waiter in a mutex-guarded list, and wakes sleeps as the
 * time is moved by hand. advance() fires the due ones, then moves to the target, which may lie
 * past the last deadline. Waiters are woken or abandoned with the mutex released, because that can
 * run code that uses the clock again.
 */
#include "platform/Concurrency/TestClock.hpp"

#include "platform/Concurrency/Asio.hpp"

#include <algorithm>

namespace Platform {

TestClock::~TestClock() {
  std::vector<Sleeper> sleepers;
  {
    std::lock_guard lock(mutex_);
    sleepers = std::move(sleepers_);
  }
  for (const auto& sleeper : sleepers) sleeper.waiter->abandon();
}

Instant TestClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

Async<void> TestClock::sleep(Duration duration) {
  const auto cancellation = co_await asio::this_coro::cancellation_state;
  // The flag is raised as soon as cancel() is called, while the asio state changes only once the
  // strand runs the posted signal, so both are checked.
  if (cancellation.cancelled() != asio::cancellation_type::none || isCurrentTaskCancelled()) {
    throw CancellationError{};
  }
  if (duration <= Duration::zero()) co_return;
  auto waiter = std::make_shared<Waiter>();
  {
    std::lock_guard lock(mutex_);
    sleepers_.push_back(Sleeper{now_ + duration, nextSequence_++, waiter});
  }
  auto waiting = waiter->wait();
  const bool woken = co_await std::move(waiting);
  if (!woken) {
    std::lock_guard lock(mutex_);
    // Finds nothing when fireNext() has already taken this sleeper out.
    std::erase_if(sleepers_, [&](const Sleeper& s) { return s.waiter == waiter; });
    throw CancellationError{};
  }
}

bool TestClock::fireNext(Instant target) {
  for (;;) {
    std::shared_ptr<Waiter> waiter;
    {
      std::lock_guard lock(mutex_);
      const auto earliest = std::min_element(sleepers_.begin(), sleepers_.end(), [](const Sleeper& a, const Sleeper& b) {
        return a.deadline != b.deadline ? a.deadline < b.deadline : a.sequence < b.sequence;
      });
      if (earliest == sleepers_.end() || earliest->deadline > target) return false;
      waiter = earliest->waiter;
      // A cancelled sleep must not move the time. From 0 with target 10, a cancelled sleep due at
      // 3 is dropped with the clock still at 0, and a live one due at 5 sets it to 5.
      if (earliest->waiter->isPending()) now_ = std::max(now_, earliest->deadline);
      sleepers_.erase(earliest);
    }
    // A sleep whose task was cancelled meanwhile is skipped.
    if (waiter->wake()) return true;
  }
}

void TestClock::moveTo(Instant target) {
  std::lock_guard lock(mutex_);
  now_ = std::max(now_, target);
}

void TestClock::advance(Duration by) {
  const Instant target = now() + by;
  while (fireNext(target)) {
  }
  moveTo(target);
}

std::optional<Instant> TestClock::nextDeadline() const {
  std::lock_guard lock(mutex_);
  std::optional<Instant> next;
  for (const auto& sleeper : sleepers_) {
    if (sleeper.waiter->isPending() && (!next || sleeper.deadline < *next)) next = sleeper.deadline;
  }
  return next;
}

std::size_t TestClock::pendingSleeps() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(sleepers_.begin(), sleepers_.end(), [](const Sleeper& s) { return s.waiter->isPending(); }));
}

}  // namespace Platform
