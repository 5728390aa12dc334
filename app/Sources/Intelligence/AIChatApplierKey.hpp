#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/Sources/Intelligence/AIChangeApplier.hpp"

namespace Vorna {

// What the chat's review asks of the change applier: the one accept, and the run over pending ids
// with its outcomes, which keeps the claim of each applied proposal for the review to release once
// its block is marked. A value so that tests can record what would be written.
struct AIChatApplier {
  std::function<Platform::Async<void>(AIChangeProposal)> apply;
  std::function<Platform::Async<std::vector<AIChangeApplier::PendingOutcome>>(std::vector<Platform::UUID>)>
      applyAllPending;
};

// The dependency `aiChatApplier`: live through AIChangeApplier.
struct AIChatApplierKey {
  using Value = AIChatApplier;
  static constexpr std::string_view name = "aiChatApplier";
  static Value liveValue();
};

}  // namespace Vorna
