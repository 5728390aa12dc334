// An assistant answer read for display (answers are model text, and a thread can come from the
// cloud): any bytes through the parser. Nothing crashes; the chunks hold at most 800 characters
// each and join to the display text; every id and action is taken from the input with its blocks
// removed, every block from the input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Intelligence/ParsedMessageContent.hpp"
#include "app/Sources/Data/Models/ProposalBlockMatcher.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Vorna;
  const std::string text(Fuzz::text(data, size));
  const auto parsed = ParsedMessageContent::parse(text, Platform::Date(786'000'000.0));

  Fuzz::check(!parsed.textChunks.empty(), "there is always one chunk");
  std::string joined;
  for (const auto& chunk : parsed.textChunks) {
    Fuzz::check(Platform::Text::graphemeCount(chunk) <= ParsedMessageContent::chunkLimit, "a chunk holds at most 800");
    joined += chunk;
  }
  Fuzz::check(ParsedMessageContent::chunkText(joined, ParsedMessageContent::chunkLimit) == parsed.textChunks,
              "the chunks are those of the display text");
  Fuzz::check(joined.size() <= text.size(), "the display text is no longer than the answer");

  // Ids and actions are read from the answer with its blocks removed, where the text on the two
  // sides of a block joins up: they are in that text, not necessarily in the answer itself.
  std::string rest;
  std::size_t copied = 0;
  for (const auto& match : ProposalBlockMatcher::matches(text)) {
    rest.append(text, copied, match.begin - copied);
    copied = match.end;
  }
  rest.append(text, copied);
  for (const auto* ids : {&parsed.taskIds, &parsed.eventIds, &parsed.sectionIds}) {
    for (const auto& id : *ids) Fuzz::check(rest.find(id) != std::string::npos, "every id is in the answer");
  }
  for (const auto& action : parsed.actions) {
    Fuzz::check(!action.label.empty() && !action.prompt.empty(), "an action has a label and a prompt");
    Fuzz::check(rest.find(action.label) != std::string::npos && rest.find(action.prompt) != std::string::npos,
                "every action is in the answer");
  }
  const auto blocks = AIChatFeature::parseProposalBlocks(text);
  Fuzz::check(blocks.size() == parsed.proposalBlocks.size(), "every readable block is read");
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    Fuzz::check(parsed.proposalBlocks[i].id == blocks[i].record.id &&
                    parsed.proposalBlocks[i].proposal.status == blocks[i].record.status,
                "a block is read at its stored status");
  }
  return 0;
}
