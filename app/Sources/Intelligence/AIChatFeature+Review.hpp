#pragma once

#include <string_view>

#include "app/Sources/Intelligence/AIChatFeature.hpp"

namespace Vorna {

// The chat's review of proposals. Every decision acts on the live block read again under the
// thread's lock, only while it is pending and no accept of it runs, so a proposal is written once.
struct AIChatFeature::Review {
  using Effect = AIChatFeature::Effect;
  static Effect accept(const AIChatFeature& feature, State& state, const Platform::UUID& id);
  static Effect reject(const AIChatFeature& feature, State& state, const Platform::UUID& id);
  static Effect acceptAll(const AIChatFeature& feature, State& state);
  static Effect applied(const AIChatFeature& feature, State& state, const ProposalsApplied& result);
  static Effect rejectAll(const AIChatFeature& feature, State& state);
  static Effect appendProposalMessage(const AIChatFeature& feature, State& state, const Platform::UUID& id);

  // Without white space and line breaks at its ends.
  static std::string_view trimmed(std::string_view text);
};

}  // namespace Vorna
