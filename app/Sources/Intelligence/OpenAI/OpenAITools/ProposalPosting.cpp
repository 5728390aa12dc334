#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProposalPosting.hpp"

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/AIChangeProposalKeys.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Intelligence/AIChatThreadSaver.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::ProposalPosting {
namespace {

Platform::Async<void> deliver(AIChatMessage message, AIChangeProposal proposal) {
  // The thread as it stands now: messages written since the tool read it stay.
  Platform::Shared(SharedKeys::aiChatThread).withLock([&message](AIChatThread& thread) {
    thread.messages.push_back(std::move(message));
  });
  // Then the review panel's store ("Accept all", "Decline all" work only on it).
  Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).upsert(std::move(proposal));
  Platform::Dependency<AIChatThreadSaverKey>{}()->requestSave();
  co_return;
}

}  // namespace

std::string post(const AIChangeProposal& proposal) {
  const auto now = Platform::Dependency<Platform::DateKey>{}()();
  const auto thread = Platform::Shared(SharedKeys::aiChatThread).value();
  auto appended = AIChatFeature::appendProposalBlock(thread.messages, proposal, now);
  if (!appended || appended->empty()) return "";
  (void)Platform::spawn(deliver(std::move(appended->back()), proposal));
  return proposal.id.uuidString();
}

}  // namespace Vorna::ProposalPosting
