#pragma once

// The running side of an effect leaf, kept out of the store templates so that they need no asio.

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Concurrency/Async.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/EffectRun.hpp"

namespace Platform::detail {

// The send channel of one running leaf. The cancelled flag is set on the main actor and read there
// before every delivery, so nothing gets through once cancel() has returned.
class EffectChannel final : public SendChannel, public std::enable_shared_from_this<EffectChannel> {
 public:
  [[nodiscard]] Async<void> deliver(std::function<void()> job) override;
  bool isCancelled() const noexcept override { return cancelled_.load(std::memory_order_acquire); }
  void markCancelled() noexcept { cancelled_.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> cancelled_{false};
};

// One running leaf: its channel and its task. A cancel that comes before the task has begun marks
// it only, and the task ends at its start, so `finished` is told in every case.
class EffectControl {
 public:
  const std::shared_ptr<EffectChannel>& channel() const { return channel_; }
  void cancel();  // main actor
  bool begin();   // the task, first thing: false when already cancelled
  void setTask(AnyTaskHandle task);

 private:
  std::mutex mutex_;
  bool started_ = false;
  bool cancelRequested_ = false;
  AnyTaskHandle task_;
  std::shared_ptr<EffectChannel> channel_ = std::make_shared<EffectChannel>();
};

// Starts `body` as a task on its own strand over the pool, with the current task context. When the
// body has ended, `finished` runs on the main actor with its error (null when it returned or was
// cancelled before it began); the closure is kept alive until then.
void startEffectTask(const std::shared_ptr<EffectControl>& control, Async<void> body,
                     std::function<void(std::exception_ptr)> finished);

// The body of a debounce's wait.
[[nodiscard]] Async<void> sleepEffect(ClockRef clock, Duration duration);

// The store's clock: the continuousClock dependency in force.
ClockRef currentContinuousClock();

}  // namespace Platform::detail

namespace Platform::detail {
// Logs an effect's failure with the action that started it (stores without a test store's probe).
void logEffectFailure(const std::string& origin, std::exception_ptr error) noexcept;
}  // namespace Platform::detail
