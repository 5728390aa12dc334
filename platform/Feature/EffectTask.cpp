#include "platform/Feature/EffectTask.hpp"

#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"

namespace Platform::detail {

namespace {

Async<void> effectBody(std::shared_ptr<EffectControl> control, Async<void> body,
                       std::function<void(std::exception_ptr)> finished) {
  std::exception_ptr error;
  if (control->begin()) {
    try {
      co_await std::move(body);
    } catch (...) {
      error = std::current_exception();
    }
  }
  // The end is told on the main actor; a plain spawn, since this task may already be cancelled and
  // every await of a cancelled task throws.
  auto tell = [finished = std::move(finished), error] { finished(error); };
  auto told = spawn(MainActor::executor(), std::move(tell));
  (void)told;
}

}  // namespace

Async<void> EffectChannel::deliver(std::function<void()> job) {
  auto step = [self = shared_from_this(), job = std::move(job)]() mutable {
    if (!self->isCancelled()) {
      job();
    }
  };
  auto hop = MainActor::run(std::move(step));
  co_await std::move(hop);
}

void EffectControl::cancel() {
  channel_->markCancelled();
  AnyTaskHandle task;
  {
    const std::lock_guard lock(mutex_);
    cancelRequested_ = true;
    if (!started_) {
      return;  // begin() will see it
    }
    task = task_;
  }
  task.cancel();
}

bool EffectControl::begin() {
  const std::lock_guard lock(mutex_);
  started_ = true;
  return !cancelRequested_;
}

void EffectControl::setTask(AnyTaskHandle task) {
  const std::lock_guard lock(mutex_);
  task_ = std::move(task);
}

void startEffectTask(const std::shared_ptr<EffectControl>& control, Async<void> body,
                     std::function<void(std::exception_ptr)> finished) {
  auto task = effectBody(control, std::move(body), std::move(finished));
  // Cancels come on the main actor, as this call does, so the handle is in place before any.
  control->setTask(spawn(std::move(task)));
}

Async<void> sleepEffect(ClockRef clock, Duration duration) {
  auto sleep = clock->sleep(duration);
  co_await std::move(sleep);
}

ClockRef currentContinuousClock() { return DependencyValues::current().get<ContinuousClockKey>(); }

void logEffectFailure(const std::string& origin, std::exception_ptr error) noexcept {
  try {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(error);
    } catch (const UnimplementedDependency&) {
      return;  // reported where it was used
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    static const Logger logger("Store");
    logger.error("An effect of {} failed: {}", priv(origin), priv(what));
  } catch (...) {
  }
}

}  // namespace Platform::detail
