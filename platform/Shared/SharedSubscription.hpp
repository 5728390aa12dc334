#pragma once

#include <functional>
#include <utility>

namespace Platform {

// Keeps an observation of a shared key alive; destroying it (or cancel()) ends the observation.
// End it on the main actor, where the signals arrive: after that no further signal reaches the
// callback.
class [[nodiscard]] SharedSubscription {
 public:
  SharedSubscription() = default;
  explicit SharedSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  SharedSubscription(SharedSubscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
  SharedSubscription& operator=(SharedSubscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
  }
  SharedSubscription(const SharedSubscription&) = delete;
  SharedSubscription& operator=(const SharedSubscription&) = delete;
  ~SharedSubscription() { cancel(); }

  void cancel() {
    if (auto cancel = std::exchange(cancel_, {})) cancel();
  }
  bool active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

}  // namespace Platform
