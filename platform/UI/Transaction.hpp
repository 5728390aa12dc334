#pragma once

// What a render sees of the change that caused it: the animation the change was sent with, if
// any. A flush of renders sets the current transaction; `withAnimation` sets it for a block of
// code, and shared-key writes inside that block carry the animation to their observers.

#include <optional>
#include <functional>
#include <utility>

#include "platform/Feature/Animation.hpp"

namespace Platform::UI {

struct Transaction {
  std::optional<Platform::Animation> animation;

  // False without an animation and under reduced motion: the change jumps to its end.
  bool animates() const;
  // An implicit animation: this change moves with `a` whatever it was sent with.
  Transaction overriding(Platform::Animation a) const { return Transaction{a}; }
  static Transaction none() { return {}; }
  // The transaction of the running flush or withAnimation block; none outside them.
  static const Transaction& current();

  bool operator==(const Transaction&) const = default;
};

// Makes `tx` current while it lives (nested scopes restore the outer one).
class TransactionScope {
 public:
  explicit TransactionScope(Transaction tx);
  ~TransactionScope();
  TransactionScope(const TransactionScope&) = delete;
  TransactionScope& operator=(const TransactionScope&) = delete;

 private:
  Transaction previous_;
};

namespace detail {
void runWithAnimation(std::optional<Platform::Animation> animation, const std::function<void()>& body);
}

// Runs body with `a` as the current transaction; shared writes inside carry it.
template <class Body>
void withAnimation(std::optional<Platform::Animation> a, Body&& body) {
  detail::runWithAnimation(a, std::function<void()>(std::forward<Body>(body)));
}

}  // namespace Platform::UI
