#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Intelligence/AIChangeProposal.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

// One decoded proposal block of a message, with the proposal made from it at its stored status.
struct ParsedProposalBlock {
  Platform::UUID id;
  std::string status;  // the record's status as its raw text
  AIChangeProposal proposal;
  bool operator==(const ParsedProposalBlock&) const = default;
};

// An assistant answer read for display: its text without the machine-readable parts, cut into
// chunks, the ids its reference lines name, the suggested follow-ups of its "actions:" block and
// its proposal blocks. A pure function of the text; never fails.
struct ParsedMessageContent {
  struct Action {
    std::string label;
    std::string prompt;
    bool operator==(const Action&) const = default;
  };

  static constexpr std::size_t chunkLimit = 800;

  std::vector<std::string> textChunks;
  std::vector<std::string> taskIds;
  std::vector<std::string> eventIds;
  std::vector<std::string> sectionIds;
  std::vector<Action> actions;
  std::vector<ParsedProposalBlock> proposalBlocks;

  bool operator==(const ParsedMessageContent&) const = default;

  // `now` stamps the proposals' creation.
  static ParsedMessageContent parse(std::string_view text, Platform::Date now = Platform::Date::now());
  // Pieces of at most `limit` user-perceived characters, each ending after the last line feed or
  // full stop within its reach when there is one; joined, they give the text back.
  static std::vector<std::string> chunkText(std::string_view text, std::size_t limit);
  // The block's proposal as Wire::makeProposal makes it, at the record's own status.
  static AIChangeProposal makeProposal(const AIChangeProposal::Wire& record, Platform::Date now);
  // The display text alone (the chunks joined).
  static std::string displayText(std::string_view text);
};

}  // namespace Vorna
