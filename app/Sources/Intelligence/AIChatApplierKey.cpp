#include "platform/Concurrency/Asio.hpp"

#include "app/Sources/Intelligence/AIChatApplierKey.hpp"

namespace Vorna {

AIChatApplierKey::Value AIChatApplierKey::liveValue() {
  return {.apply = [](AIChangeProposal proposal) { return AIChangeApplier::apply(std::move(proposal)); },
          .applyAllPending = [](std::vector<Platform::UUID> ids) {
            // The review marks each applied block, then releases its claim.
            return AIChangeApplier::applyAllPending(std::move(ids), AIChangeApplier::AppliedClaim::held);
          }};
}

}  // namespace Vorna
