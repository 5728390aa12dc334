#include "platform/Concurrency/Clock.hpp"

#include "platform/Concurrency/Asio.hpp"

#include <asio/steady_timer.hpp>

namespace Platform {

Async<void> Clock::sleepUntil(Instant deadline) {
  auto sleeping = sleep(deadline - now());
  co_await std::move(sleeping);
}

Instant ContinuousClock::now() const {
  return Instant(std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch()));
}

Async<void> ContinuousClock::sleep(Duration duration) {
  const auto cancellation = co_await asio::this_coro::cancellation_state;
  if (cancellation.cancelled() != asio::cancellation_type::none || isCurrentTaskCancelled()) {
    throw CancellationError{};
  }
  if (duration <= Duration::zero()) co_return;

  // The timer lives on the pool (a context that always runs) behind its own strand, where it is
  // armed and cancelled; the sleeping task resumes on its own executor through the waiter.
  auto timerStrand = asio::make_strand(Executors::pool());
  auto timer = std::make_shared<asio::steady_timer>(timerStrand);
  auto waiter = std::make_shared<Waiter>();
  waiter->onCancel = [timer, timerStrand] { asio::post(timerStrand, [timer] { timer->cancel(); }); };
  asio::post(timerStrand, [timer, waiter, duration] {
    timer->expires_after(duration);
    timer->async_wait([timer, waiter](const std::error_code&) { waiter->wake(); });
  });
  auto waiting = waiter->wait();
  const bool woken = co_await std::move(waiting);
  if (!woken) throw CancellationError{};
}

ClockRef ContinuousClock::shared() {
  static const ClockRef clock = std::make_shared<ContinuousClock>();
  return clock;
}

}  // namespace Platform
