#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Models/AIChatMessage.hpp"
#include "app/Sources/Intelligence/AIChangeProposal.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"

namespace Platform {
template <class T>
class Shared;
}

namespace Vorna {

struct AIChatThread;

// The assistant's chat. A change proposal travels in the thread as a fenced block holding its
// record and status; these helpers write, find and rewrite the blocks. All but touchThread are pure.
struct AIChatFeature {
  // One decision the user made on a proposal, as the reviewed list shows it.
  struct ReviewedChange {
    enum class Decision { accepted, rejected };
    Platform::UUID id;
    Platform::UUID proposalId;
    AIChangeProposalKind kind = AIChangeProposalKind::taskCreate;
    Decision decision = Decision::accepted;
    std::string title;
    Platform::Date date;
    bool operator==(const ReviewedChange&) const = default;
  };

  // One readable block of a message text.
  struct ProposalBlock {
    std::size_t begin = 0;  // the opening fence, in bytes
    std::size_t end = 0;    // just past the closing fence
    AIChangeProposal::Wire record;
  };

  // "```proposal", a line feed, the record's JSON, a line feed, "```". Nothing when the record
  // cannot be written.
  static std::optional<std::string> proposalBlockText(const AIChangeProposal& proposal);

  // The messages followed by the proposal's block message: the proposal's own id, from the
  // assistant, dated `now`, no origin. Nothing when the record cannot be written.
  static std::optional<std::vector<AIChatMessage>> appendProposalBlock(const std::vector<AIChatMessage>& messages,
                                                                       const AIChangeProposal& proposal,
                                                                       Platform::Date now = Platform::Date::now());

  // Rewrites the status of every block of `proposalID` in the assistant message whose id is that
  // id, each in its place; the rest of the text is kept byte for byte. The message keeps its id and
  // date and loses its origin. Nothing when no block was rewritten.
  static std::optional<std::vector<AIChatMessage>> updateProposalStatus(const std::vector<AIChatMessage>& messages,
                                                                        const Platform::UUID& proposalID,
                                                                        ProposalStatus status);

  // The proposal of the first block, in any assistant message, whose record has the id, made for
  // review (pending, created `now`, stand-ins for missing records).
  static std::optional<AIChangeProposal> findProposal(const std::vector<AIChatMessage>& messages,
                                                      const Platform::UUID& proposalID,
                                                      Platform::Date now = Platform::Date::now());

  // The readable blocks of a text, in order; unreadable ones are skipped.
  static std::vector<ProposalBlock> parseProposalBlocks(std::string_view text);

  // Whether a block in this message is the one its tool wrote: an assistant message whose id is
  // the record's id, with every record the kind needs. The model's own text never is (answers get
  // fresh ids), so only such a block may be decided.
  static bool isLiveBlock(const AIChatMessage& message, const AIChangeProposal::Wire& block);

  // The live block of `proposalID` as a proposal with the block's status and records, created at
  // its message's date. Accept and reject act on this, never on the text that was clicked.
  static std::optional<AIChangeProposal> liveProposal(const std::vector<AIChatMessage>& messages,
                                                      const Platform::UUID& proposalID);

  // Under the thread's lock: every message rebuilt without its origin, and `updatedAt` now.
  static void touchThread(Platform::Shared<AIChatThread>& thread, Platform::Date now = Platform::Date::now());
};

}  // namespace Vorna
