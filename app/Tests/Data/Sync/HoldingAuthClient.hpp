#pragma once

// The account as "authState" shows it, whose next answer of one kind (the user, or the recovery
// code) can be held back until the test lets it go: a save waits there after the store took it.
// With `signedIn`, a computer's sign-in: no user while it is false.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "platform/Concurrency/Waiter.hpp"

namespace Vorna::CloudTesting {

class HoldingAuthClient final : public FirebaseAuthClient {
 public:
  enum class Answer { user, code };

  HoldingAuthClient() = default;
  explicit HoldingAuthClient(std::shared_ptr<const std::atomic<bool>> signedIn) : signedIn_(std::move(signedIn)) {}

  // The next call of `answer` waits until release().
  void holdNext(Answer answer) {
    const std::lock_guard lock(mutex_);
    held_ = answer;
    reached_ = false;
    failing_ = false;
    gate_ = std::make_shared<Platform::Waiter>();
  }
  bool reached() const { return reached_; }
  // Lets the held call go on; `failing`: it fails, as a look-up the cloud did not answer.
  void release(bool failing = false) {
    failing_ = failing;
    const std::lock_guard lock(mutex_);
    if (gate_) gate_->wake();
  }

  Platform::Async<std::optional<std::string>> currentUserID() const override {
    auto holding = holdIf(Answer::user);
    co_await std::move(holding);
    if (signedIn_ && !signedIn_->load()) co_return std::nullopt;
    auto asking = shared_.currentUserID();
    co_return co_await std::move(asking);
  }
  Platform::Async<std::optional<std::string>> recoveryCode() const override {
    auto holding = holdIf(Answer::code);
    co_await std::move(holding);
    auto loading = FirebaseAuthClient::recoveryCode();
    co_return co_await std::move(loading);
  }

 private:
  Platform::Async<void> holdIf(Answer answer) const {
    std::shared_ptr<Platform::Waiter> gate;
    {
      const std::lock_guard lock(mutex_);
      if (held_ != answer || !gate_ || !gate_->isPending() || taken_ == gate_.get()) co_return;
      taken_ = gate_.get();
      gate = gate_;
    }
    reached_ = true;
    auto waiting = gate->wait();
    co_await std::move(waiting);
    if (failing_) throw std::runtime_error("the look-up failed");
  }

  std::shared_ptr<const std::atomic<bool>> signedIn_;
  SharedStateAuthClient shared_;
  mutable std::mutex mutex_;
  std::optional<Answer> held_;
  std::shared_ptr<Platform::Waiter> gate_;
  mutable const Platform::Waiter* taken_ = nullptr;
  mutable std::atomic<bool> reached_ = false;
  std::atomic<bool> failing_ = false;
};

}  // namespace Vorna::CloudTesting
