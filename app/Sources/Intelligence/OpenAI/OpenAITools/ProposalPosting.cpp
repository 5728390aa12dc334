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

Platform::Async<void> deliver(AIChatMessage message, AIChangeProposal proposal, std::uint64_t account) {
  // Nothing lands once the account's data is wiped (a sign-out, a sign-in as another account): the
  // wipe counts up before it empties the thread and the store, and each write checks under its
  // key's lock.
  const Platform::Shared<std::uint64_t> generation(AIChangeProposalKeys::assistantAccountGeneration);
  const auto current = [&generation, account] { return generation.value() == account; };
  // The thread as it stands now: messages written since the tool read it stay.
  const bool posted = Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& thread) {
    if (!current()) return false;
    thread.messages.push_back(std::move(message));
    return true;
  });
  if (!posted) co_return;
  // Then the review panel's store ("Accept all", "Decline all" work only on it).
  Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals)
      .withLock([&](Platform::IdentifiedArray<AIChangeProposal>& proposals) {
        if (current()) proposals.upsert(proposal);
      });
  Platform::Dependency<AIChatThreadSaverKey>{}()->requestSave();
  co_return;
}

}  // namespace

std::string post(const AIChangeProposal& proposal) {
  const auto now = Platform::Dependency<Platform::DateKey>{}()();
  const auto thread = Platform::Shared(SharedKeys::aiChatThread).value();
  auto appended = AIChatFeature::appendProposalBlock(thread.messages, proposal, now);
  if (!appended || appended->empty()) return "";
  const auto account = Platform::Shared(AIChangeProposalKeys::assistantAccountGeneration).value();
  (void)Platform::spawn(deliver(std::move(appended->back()), proposal, account));
  return proposal.id.uuidString();
}

}  // namespace Vorna::ProposalPosting
