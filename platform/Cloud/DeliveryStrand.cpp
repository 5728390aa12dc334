/*
 * Runs posted jobs in turn on a thread of its own, with one mutex guarding the deque and the
 * counters. post counts a job in, run counts it out once it has ended, and drain compares the two.
 */
#include "platform/Cloud/DeliveryStrand.hpp"

#include "platform/Log/Logger.hpp"

namespace Platform::Cloud {

DeliveryStrand::DeliveryStrand() : thread_([this] { run(); }) {}

DeliveryStrand::~DeliveryStrand() {
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  thread_.join();
}

void DeliveryStrand::post(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  jobs_.push_back(std::move(job));
  posted_ += 1;
  changed_.notify_all();
}

void DeliveryStrand::drain() const {
  if (isCurrent()) {
    return;
  }
  std::unique_lock lock(mutex_);
  const auto target = posted_;
  // With posted_ at 5 it waits for done_ to reach 5; a sixth job posted meanwhile does not prolong
  // the wait.
  changed_.wait(lock, [&] { return done_ >= target; });
}

void DeliveryStrand::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    // Empty here means stopping_ is set, so leftover jobs run first.
    if (jobs_.empty()) {
      return;
    }
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    // Unlocked so that a job can itself call post.
    lock.unlock();
    try {
      job();
    } catch (const std::exception& error) {
      // A callback's failure is its owner's; it must not end the strand.
      Logger("cloud").error("A database callback failed: {}", priv(std::string(error.what())));
    }
    lock.lock();
    done_ += 1;
    changed_.notify_all();
  }
}

}  // namespace Platform::Cloud
