/*
 * Stores change proposals as fenced JSON blocks in the text of chat messages and reads them back,
 * so the thread itself records where each review stands. Writing goes from proposal to wire record
 * to block; reading matches the blocks, decodes their JSON and drops those that do not decode. A
 * decision is written by replacing the block inside its message. There are two lookups: a loose
 * one by block id, and a strict one that also wants the block in the assistant message bearing the
 * same id.
 */
#include "app/Sources/Data/Models/AIChatThread.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Data/Models/ProposalBlockMatcher.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

constexpr std::string_view openingLine = "```proposal";
constexpr std::string_view closingLine = "```";

// A `JsonError` from parsing or decoding means "no record here"; any other exception goes on to
// the caller.
std::optional<AIChangeProposal::Wire> readRecord(std::string_view json) {
  try {
    return AIChangeProposal::Wire::decode(Platform::parseJson(json));
  } catch (const Platform::JsonError&) {
    return std::nullopt;
  }
}

std::string blockFrom(const std::string& json) {
  std::string text;
  // The extra 2 is for the two line breaks: a JSON of 2 characters gives 11 + 2 + 3 + 2 = 18.
  text.reserve(openingLine.size() + json.size() + closingLine.size() + 2);
  text += openingLine;
  text += '\n';
  text += json;
  text += '\n';
  text += closingLine;
  return text;
}

}  // namespace

std::optional<std::string> AIChatFeature::proposalBlockText(const AIChangeProposal& proposal) {
  const auto json = AIChangeProposal::Wire::from(proposal).blockJson();
  if (!json) return std::nullopt;
  return blockFrom(*json);
}

std::optional<std::vector<AIChatMessage>> AIChatFeature::appendProposalBlock(
    const std::vector<AIChatMessage>& messages, const AIChangeProposal& proposal, Platform::Date now) {
  auto text = proposalBlockText(proposal);
  if (!text) return std::nullopt;
  auto result = messages;
  // The message takes the proposal's own id. `liveProposal` and `updateProposalStatus` find it by
  // that id, so under a fresh one the proposal could not be decided.
  result.emplace_back(proposal.id, std::move(*text), false, now, std::nullopt);
  return result;
}

std::vector<AIChatFeature::ProposalBlock> AIChatFeature::parseProposalBlocks(std::string_view text) {
  std::vector<ProposalBlock> blocks;
  for (const auto& match : ProposalBlockMatcher::matches(text)) {
    // A block that cannot be read is passed over, and the ones after it are still returned. The
    // offsets refer to `text` and hold only while it is unchanged.
    if (auto record = readRecord(match.json)) blocks.push_back({match.begin, match.end, std::move(*record)});
  }
  return blocks;
}

// Works on a copy and returns nothing when no block was rewritten, which lets the caller leave the
// thread as it is.
std::optional<std::vector<AIChatMessage>> AIChatFeature::updateProposalStatus(
    const std::vector<AIChatMessage>& messages, const Platform::UUID& proposalID, ProposalStatus status) {
  std::vector<AIChatMessage> result;
  result.reserve(messages.size());
  bool replacedAny = false;
  for (const auto& message : messages) {
    if (message.isFromUser || message.id != proposalID) {
      result.push_back(message);
      continue;
    }
    std::string text;
    // The end of what has been copied from the old text. With a block at 3..40, characters 0..3
    // are copied, the new block is written, and copying resumes at 40, so the prose around blocks
    // is kept unchanged.
    std::size_t copiedUpTo = 0;
    bool replaced = false;
    for (auto& block : parseProposalBlocks(message.text)) {
      if (block.record.id != proposalID) continue;
      block.record.status = status;
      const auto json = block.record.blockJson();
      // A record that cannot be written keeps its old block: `copiedUpTo` has not moved, so the
      // next copy takes the old text along.
      if (!json) continue;
      text.append(message.text, copiedUpTo, block.begin - copiedUpTo);
      text += blockFrom(*json);
      copiedUpTo = block.end;
      replaced = true;
    }
    if (!replaced) {
      result.push_back(message);
      continue;
    }
    text.append(message.text, copiedUpTo, std::string::npos);
    result.emplace_back(message.id, std::move(text), false, message.date, std::nullopt);
    replacedAny = true;
  }
  if (!replacedAny) return std::nullopt;
  return result;
}

std::optional<AIChangeProposal> AIChatFeature::findProposal(const std::vector<AIChatMessage>& messages,
                                                            const Platform::UUID& proposalID, Platform::Date now) {
  for (const auto& message : messages) {
    if (message.isFromUser) continue;
    for (const auto& block : parseProposalBlocks(message.text)) {
      // The first match in thread order wins, and the message may have another id than the
      // proposal. Decisions go through the stricter `liveProposal` instead.
      if (block.record.id == proposalID) return block.record.makeProposal(now);
    }
  }
  return std::nullopt;
}

bool AIChatFeature::isLiveBlock(const AIChatMessage& message, const AIChangeProposal::Wire& block) {
  if (message.isFromUser || message.id != block.id) return false;
  // The check belongs to the proposal type, so the block's kind and records are copied into a
  // scratch proposal; its id, status and date stay at their defaults.
  AIChangeProposal proposal;
  proposal.kind = block.kind;
  proposal.beforeTask = block.beforeTask;
  proposal.afterTask = block.afterTask;
  proposal.beforeEvent = block.beforeEvent;
  proposal.afterEvent = block.afterEvent;
  proposal.afterSection = block.afterSection;
  return proposal.hasRecordsOfItsKind();
}

std::optional<AIChangeProposal> AIChatFeature::liveProposal(const std::vector<AIChatMessage>& messages,
                                                            const Platform::UUID& proposalID) {
  for (const auto& message : messages) {
    if (message.isFromUser || message.id != proposalID) continue;
    for (const auto& block : parseProposalBlocks(message.text)) {
      // A block that fails the check does not end the search; a later one in the same message can
      // still be taken.
      if (block.record.id != proposalID || !isLiveBlock(message, block.record)) continue;
      // Only the records of its kind: a block cannot smuggle others past the review.
      const auto& record = block.record;
      AIChangeProposal proposal;
      proposal.id = record.id;
      proposal.kind = record.kind;
      // The date comes from the message that holds the block, not from the block's JSON.
      proposal.createdAt = message.date;
      proposal.status = record.status;
      // An update takes its before-record and falls through for the after-record. A `taskCreate`
      // block that also carries a `beforeTask` therefore yields a proposal without it.
      switch (record.kind) {
        case AIChangeProposalKind::taskUpdate:
          proposal.beforeTask = record.beforeTask;
          [[fallthrough]];
        case AIChangeProposalKind::taskCreate:
          proposal.afterTask = record.afterTask;
          break;
        case AIChangeProposalKind::eventUpdate:
          proposal.beforeEvent = record.beforeEvent;
          [[fallthrough]];
        case AIChangeProposalKind::eventCreate:
          proposal.afterEvent = record.afterEvent;
          break;
        case AIChangeProposalKind::sectionCreate:
          proposal.afterSection = record.afterSection;
          break;
      }
      return proposal;
    }
  }
  return std::nullopt;
}

void AIChatFeature::touchThread(Platform::Shared<AIChatThread>& thread, Platform::Date now) {
  // One lock for both changes, so no other holder of the lock sees the new date beside the old
  // origins.
  thread.withLock([now](AIChatThread& value) {
    for (auto& message : value.messages) message.origin.reset();
    value.updatedAt = now;
  });
}

}  // namespace Vorna
