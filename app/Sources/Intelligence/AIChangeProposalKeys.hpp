#pragma once

// The shared keys of the pending change proposals. Kept beside the record rather than in the app's
// key catalogue, which most of the program includes.

#include <cstdint>
#include <set>

#include "app/Sources/Intelligence/AIChangeProposal.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::AIChangeProposalKeys {

// The proposals waiting for a decision, by id, in the order they were added; in memory only.
inline constexpr auto pendingAIChangeProposals =
    Platform::SharedKey<Platform::IdentifiedArray<AIChangeProposal>>::inMemory("pendingAIChangeProposals");
// The ids being applied right now: a claim keeps a second accept of the same proposal from
// writing it twice while the first is still on its way.
inline constexpr auto applyingAIChangeProposals =
    Platform::SharedKey<std::set<Platform::UUID>>::inMemory("applyingAIChangeProposals");
// Counts the wipes of the account's data: a run of the assistant started before one posts nothing
// after it, so no proposal of a signed-out user reaches the next account's chat.
inline constexpr auto assistantAccountGeneration = Platform::SharedKey<std::uint64_t>::inMemory("assistantAccountGeneration");

}  // namespace Vorna::AIChangeProposalKeys
