#include "platform/UI/Transaction.hpp"

#include <any>

#include "platform/Shared/SharedChangeContext.hpp"
#include "platform/UI/Animator.hpp"

namespace Platform::UI {

namespace {
// Views live on the GUI thread only; this is per thread so a worker never sees a view's change.
thread_local Transaction currentTransaction;
}  // namespace

bool Transaction::animates() const { return animation.has_value() && !Animator::shared().reducedMotion(); }

const Transaction& Transaction::current() { return currentTransaction; }

TransactionScope::TransactionScope(Transaction tx) : previous_(std::exchange(currentTransaction, tx)) {}
TransactionScope::~TransactionScope() { currentTransaction = previous_; }

void detail::runWithAnimation(std::optional<Platform::Animation> animation, const std::function<void()>& body) {
  const TransactionScope scope{Transaction{animation}};
  if (animation) {
    const SharedChangeContext::Scope carried{std::any(*animation)};
    body();
  } else {
    body();
  }
}

}  // namespace Platform::UI
