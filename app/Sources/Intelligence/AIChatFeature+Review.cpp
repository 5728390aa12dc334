/*
 * Carries out accept and reject decisions on proposals, keeping the message block, the pending
 * list and the list of reviewed changes in step. A single accept claims the id under the thread's
 * lock and does the write in an effect, which then gives the claim back. Accepting all works
 * through a snapshot of the pending proposals and returns its outcomes as an action, which
 * `applied` completes. Rejecting writes no task, event or section, so it finishes at once. Claims
 * keep two decisions from working on one proposal, so a path that takes a claim has to end in its
 * release.
 */
#include "platform/Concurrency/Asio.hpp"

#include "app/Sources/Intelligence/AIChatFeature+Review.hpp"

#include <set>
#include <stdexcept>

#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "platform/Base/ExceptionDescription.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {
namespace {

using F = AIChatFeature;
using Send = Platform::Send<F::Action>;

constexpr std::string_view applyErrorTitle = "Error applying change";

// A copy of the moment: a claim may be taken or released right after it. `accept` therefore relies
// on the result of `claim` and not on this set.
std::set<Platform::UUID> claimedIDs() {
  return Platform::Shared(AIChangeProposalKeys::applyingAIChangeProposals).value();
}

F::ReviewedChange reviewed(const F& feature, const AIChangeProposal& proposal, F::ReviewedChange::Decision decision) {
  // The entry has an id of its own, while `proposalId` points back to the proposal.
  return {.id = feature.uuid()(),
          .proposalId = proposal.id,
          .kind = proposal.kind,
          .decision = decision,
          .title = F::reviewTitle(proposal),
          .date = feature.date()()};
}

// Rewrites the block's status in place; whether it changed.
bool mark(AIChatThread& thread, const Platform::UUID& id, ProposalStatus status) {
  // Callers run this inside `withLock`, so the messages read and the messages written back belong
  // to the same state of the thread.
  auto messages = F::updateProposalStatus(thread.messages, id, status);
  if (!messages) return false;
  thread.messages = std::move(*messages);
  return true;
}

Platform::Async<void> acceptLive(Send, AIChatApplier applier, std::shared_ptr<AIChatThreadSaver> saver,
                                 Platform::Shared<AIChatThread> thread, AIChangeProposal proposal,
                                 Platform::Logger logger) {
  // Copied first, because `proposal` is moved into the call below and the id is needed on both
  // ways out.
  const auto id = proposal.id;
  try {
    auto applying = applier.apply(std::move(proposal));
    co_await std::move(applying);
  } catch (...) {
    const auto error = std::current_exception();
    // Released before the cancellation is passed on as well. A claim left behind would block later
    // accepts and rejects of this id, whereas now the block is still pending and can be decided
    // again.
    AIChangeApplier::release(id);
    if (Platform::isCancellation(error)) throw;
    logger.error("Failed to accept AI proposal: {}", Platform::priv(Platform::describeException(error)));
    WarningHelper::showError(error, applyErrorTitle);
    co_return;
  }
  // The block says accepted before the claim goes, so no second accept can start in between.
  thread.withLock([&](AIChatThread& value) { mark(value, id, ProposalStatus::accepted); });
  // Removed while the claim is still held. In the other order, an accept of all proposals could
  // find the entry pending and unclaimed, and write it a second time.
  AIChangeApplier::removePending(id);
  AIChangeApplier::release(id);
  if (saver) saver->requestSave();
}

// One proposal at a time, in order: each one's block says accepted, and the thread is saved, as
// soon as its write is done, so a quit in the middle of the run leaves no written change pending
// (to be written again by an accept after the restart).
Platform::Async<void> acceptEach(Send send, AIChatApplier applier, std::shared_ptr<AIChatThreadSaver> saver,
                                 Platform::Shared<AIChatThread> thread, std::vector<AIChangeProposal> proposals) {
  std::vector<AIChangeApplier::PendingOutcome> outcomes;
  outcomes.reserve(proposals.size());
  for (const auto& proposal : proposals) {
    // One id per call, so the outcome is known and marked before the next write starts.
    auto applying = applier.applyAllPending({proposal.id});
    for (auto& outcome : co_await std::move(applying)) {
      // An outcome that is not `applied` leaves its block as it is, and the run goes on with the
      // next proposal.
      if (outcome.kind == AIChangeApplier::PendingOutcome::Kind::applied) {
        thread.withLock([&](AIChatThread& value) { mark(value, outcome.id, ProposalStatus::accepted); });
        if (saver) saver->requestSave();
      }
      outcomes.push_back(std::move(outcome));
    }
  }
  // The proposals travel with the outcomes because `applied` takes the kind and title of its
  // review entries from them. They are moved here, after the loop has finished reading them.
  auto sending = send(F::ProposalsApplied{std::move(outcomes), std::move(proposals)});
  co_await std::move(sending);
}

// The pending proposals no accept is running for, in their order.
std::vector<AIChangeProposal> unclaimedPending(const F::State& state) {
  // Read once for the whole list: with A, B and C pending and B claimed, the result is A, C.
  const auto claimed = claimedIDs();
  std::vector<AIChangeProposal> proposals;
  for (const auto& proposal : state.pendingProposals.value()) {
    if (!claimed.contains(proposal.id)) proposals.push_back(proposal);
  }
  return proposals;
}

}  // namespace

std::string_view AIChatFeature::Review::trimmed(std::string_view text) {
  // The result is a view, so a caller that goes on to change the text has to copy it first.
  return Platform::Text::trimmingWhitespaceAndNewlinesView(text);
}

AIChatFeature::Effect AIChatFeature::Review::accept(const AIChatFeature& feature, State& state,
                                                    const Platform::UUID& id) {
  std::optional<AIChangeProposal> live;
  state.thread.withLock([&](AIChatThread& thread) {
    auto found = liveProposal(thread.messages, id);
    if (!found || found->status != ProposalStatus::pending) return;
    // The claim comes last, after the checks that can still return, so no early exit leaves one
    // behind. On a double tap the second call gets false here and does nothing.
    if (!AIChangeApplier::claim(id)) return;
    live = std::move(found);
  });
  if (!live) return {};
  // From here the effect owns the claim, and `acceptLive` releases it after success and after
  // failure.
  return Effect::run(acceptLive, feature.applier(), feature.threadSaver(), state.thread, std::move(*live),
                     feature.logger);
}

AIChatFeature::Effect AIChatFeature::Review::reject(const AIChatFeature& feature, State& state,
                                                    const Platform::UUID& id) {
  std::optional<AIChangeProposal> live;
  state.thread.withLock([&](AIChatThread& thread) {
    auto found = liveProposal(thread.messages, id);
    // The claim is looked up under the same lock in which `accept` takes it. Whichever comes first
    // wins: a later accept finds the block rejected, and a later reject finds the id claimed.
    if (!found || found->status != ProposalStatus::pending || claimedIDs().contains(id)) return;
    mark(thread, id, ProposalStatus::rejected);
    live = std::move(found);
  });
  if (!live) return {};
  state.reviewedChanges.append(reviewed(feature, *live, ReviewedChange::Decision::rejected));
  AIChangeApplier::removePending(id);
  touchThread(state.thread, feature.date()());
  feature.threadSaver()->requestSave();
  return {};
}

AIChatFeature::Effect AIChatFeature::Review::acceptAll(const AIChatFeature& feature, State& state) {
  // A snapshot: a proposal that becomes pending during the run is not part of it.
  auto proposals = unclaimedPending(state);
  if (proposals.empty()) return {};
  return Effect::run(acceptEach, feature.applier(), feature.threadSaver(), state.thread, std::move(proposals));
}

AIChatFeature::Effect AIChatFeature::Review::applied(const AIChatFeature& feature, State& state,
                                                     const ProposalsApplied& result) {
  std::optional<std::string> firstFailure;
  for (const auto& outcome : result.outcomes) {
    if (outcome.kind == AIChangeApplier::PendingOutcome::Kind::failed) {
      // Only the first failure is kept, so a run with several of them shows one warning and not a
      // row of them.
      if (!firstFailure) firstFailure = outcome.error;
      continue;
    }
    // Any other kind of outcome gets no mark, no release and no review entry here.
    if (outcome.kind != AIChangeApplier::PendingOutcome::Kind::applied) continue;
    const auto proposal = std::find_if(result.proposals.begin(), result.proposals.end(),
                                       [&](const AIChangeProposal& p) { return p.id == outcome.id; });
    // `acceptEach` has marked the block already; marking it again leaves the same status.
    state.thread.withLock([&](AIChatThread& thread) { mark(thread, outcome.id, ProposalStatus::accepted); });
    // Held by the run until now, so no accept or reject could start on it meanwhile.
    AIChangeApplier::release(outcome.id);
    // Without a matching proposal only the review entry is left out; the mark and the release have
    // been done by then.
    if (proposal != result.proposals.end()) {
      state.reviewedChanges.append(reviewed(feature, *proposal, ReviewedChange::Decision::accepted));
    }
  }
  // Reported after the loop, so the applied proposals are settled before the warning comes up.
  if (firstFailure) {
    feature.logger.error("Failed to accept AI proposal: {}", Platform::priv(*firstFailure));
    WarningHelper::showError(std::runtime_error(*firstFailure), applyErrorTitle);
  }
  touchThread(state.thread, feature.date()());
  feature.threadSaver()->requestSave();
  return {};
}

AIChatFeature::Effect AIChatFeature::Review::rejectAll(const AIChatFeature& feature, State& state) {
  const auto proposals = unclaimedPending(state);
  for (const auto& proposal : proposals) {
    state.reviewedChanges.append(reviewed(feature, proposal, ReviewedChange::Decision::rejected));
    state.thread.withLock([&](AIChatThread& thread) { mark(thread, proposal.id, ProposalStatus::rejected); });
  }
  touchThread(state.thread, feature.date()());
  feature.threadSaver()->requestSave();
  // The loop runs over the local copy, so taking entries out of the shared pending list does not
  // disturb it.
  for (const auto& proposal : proposals) AIChangeApplier::removePending(proposal.id);
  return {};
}

AIChatFeature::Effect AIChatFeature::Review::appendProposalMessage(const AIChatFeature& feature, State& state,
                                                                   const Platform::UUID& id) {
  // The block as it stands, its status included.
  std::optional<std::string> json;
  for (const auto& message : state.thread.value().messages) {
    if (message.isFromUser) continue;
    for (const auto& block : parseProposalBlocks(message.text)) {
      if (block.record.id == id) {
        json = block.record.blockJson();
        break;
      }
    }
    if (json) break;
  }
  // Nothing is appended when no block has this id or its record cannot be written as JSON.
  if (!json) return {};
  const auto idText = id.uuidString();
  std::string text = "```proposal\n" + *json + "\n```\n\nActions:\n- Accept => accept-proposal:" + idText +
                     "\n- Decline => reject-proposal:" + idText;
  const auto now = feature.date()();
  state.thread.withLock([&](AIChatThread& thread) {
    // The message gets a fresh id, so the block in it is not a live one. The two action lines name
    // the proposal's id, and a decision still acts on the block in the original message.
    thread.messages.emplace_back(feature.uuid()(), std::move(text), false, now, std::nullopt);
  });
  touchThread(state.thread, now);
  feature.threadSaver()->requestSave();
  return {};
}

}  // namespace Vorna
