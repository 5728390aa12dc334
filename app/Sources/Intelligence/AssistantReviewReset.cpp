#include "app/Sources/Data/Models/AssistantReviewResetKey.hpp"

#include <set>

#include "app/Sources/Intelligence/AIChangeApplier.hpp"
#include "app/Sources/Intelligence/AIChangeProposalKeys.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

AssistantReviewResetKey::Value AssistantReviewResetKey::liveValue() {
  return [] {
    // First, so no run of the signed-out user's assistant posts into what follows (the executor
    // drops its sessions when it next sees the count changed).
    Platform::Shared(AIChangeProposalKeys::assistantAccountGeneration).withLock([](std::uint64_t& count) { ++count; });
    AIChangeApplier::clearPending();
    Platform::Shared(AIChangeProposalKeys::applyingAIChangeProposals).set({});
    // The chat's reviewed list is its store's own: it empties it on this signal.
    Platform::NotificationCenter::defaultCenter().post(std::string(AIChatFeature::reviewClearedNotification));
  };
}

// In-memory state only, so tests wipe as the program does.
AssistantReviewResetKey::Value AssistantReviewResetKey::testValue() { return liveValue(); }

}  // namespace Vorna
