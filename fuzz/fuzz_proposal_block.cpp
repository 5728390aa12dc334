// The proposal blocks of a chat message (a thread file can come from the cloud): any text through
// finding, the live-block read and the status rewrite. Nothing crashes; every readable block of
// the rewritten message reads back as the same record with the new status; the text outside the
// blocks is kept byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Data/Models/ProposalBlockMatcher.hpp"
#include "fuzz/FuzzSupport.hpp"

namespace {

using namespace Vorna;

// The text between and around the blocks.
std::vector<std::string_view> gaps(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (const auto& match : ProposalBlockMatcher::matches(text)) {
    out.push_back(text.substr(from, match.begin - from));
    from = match.end;
  }
  out.push_back(text.substr(from));
  return out;
}

void rewriteAndCheck(const std::string& text, const Platform::UUID& id, ProposalStatus status) {
  const Platform::Date date(786'000'000.0);
  const std::vector<AIChatMessage> messages = {AIChatMessage(id, text, false, date, MessageOrigin::assistant)};
  (void)AIChatFeature::findProposal(messages, id, date);
  const auto live = AIChatFeature::liveProposal(messages, id);
  if (live) Fuzz::check(live->id == id && live->hasRecordsOfItsKind(), "a live proposal is whole and its own");

  const auto before = AIChatFeature::parseProposalBlocks(text);
  const auto rewritten = AIChatFeature::updateProposalStatus(messages, id, status);
  bool expected = false;
  for (const auto& block : before) expected = expected || block.record.id == id;
  if (!rewritten) {
    Fuzz::check(!expected, "a readable block of the id is rewritten");
    return;
  }
  Fuzz::check(expected, "only a readable block of the id is rewritten");
  Fuzz::check(rewritten->size() == 1, "the rewrite keeps the message count");
  const auto& message = rewritten->front();
  Fuzz::check(message.id == id && message.date == date && !message.isFromUser && !message.origin,
              "the rewritten message keeps its id and date, and loses its origin");
  const auto after = AIChatFeature::parseProposalBlocks(message.text);
  Fuzz::check(after.size() == before.size(), "the rewrite keeps every readable block");
  for (std::size_t i = 0; i < before.size(); ++i) {
    auto record = before[i].record;
    if (record.id == id) record.status = status;
    Fuzz::check(after[i].record == record, "a rewritten block reads back as its record with the new status");
  }
  Fuzz::check(gaps(text) == gaps(message.text), "the text outside the blocks is unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(Fuzz::text(data, size));
  const auto blocks = AIChatFeature::parseProposalBlocks(text);
  const ProposalStatus statuses[] = {ProposalStatus::accepted, ProposalStatus::rejected, ProposalStatus::pending};
  std::size_t turn = 0;
  for (const auto& block : blocks) rewriteAndCheck(text, block.record.id, statuses[turn++ % 3]);
  rewriteAndCheck(text, Platform::UUID::zero(), ProposalStatus::accepted);

  // A block message from the user is never read as live nor rewritten.
  if (!blocks.empty()) {
    const auto& id = blocks.front().record.id;
    const std::vector<AIChatMessage> fromUser = {AIChatMessage(id, text, true, Platform::Date(0), std::nullopt)};
    Fuzz::check(!AIChatFeature::liveProposal(fromUser, id), "a user's block is never live");
    Fuzz::check(!AIChatFeature::updateProposalStatus(fromUser, id, ProposalStatus::accepted),
                "a user's block is never rewritten");
  }
  return 0;
}
