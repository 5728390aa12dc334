#pragma once

#include <functional>
#include <utility>

namespace Platform::Cloud {

// A live listener or subscriber. remove() (or destruction) ends it: no callback runs after
// remove() returns, unless remove() is called from inside that callback, which then finishes.
class Registration {
 public:
  Registration() = default;
  explicit Registration(std::function<void()> remove) : remove_(std::move(remove)) {}
  ~Registration() { remove(); }
  Registration(Registration&& other) noexcept : remove_(std::exchange(other.remove_, nullptr)) {}
  Registration& operator=(Registration&& other) noexcept {
    if (this != &other) {
      remove();
      remove_ = std::exchange(other.remove_, nullptr);
    }
    return *this;
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  void remove() {
    if (auto removing = std::exchange(remove_, nullptr)) {
      removing();
    }
  }

 private:
  std::function<void()> remove_;
};

using Subscription = Registration;

}  // namespace Platform::Cloud
