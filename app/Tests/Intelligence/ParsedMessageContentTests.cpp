/*
 * Checks how a chat message is split into reference ids, actions, proposal blocks and the text
 * left to show, and how that text is cut into chunks. Most tests walk a table of inputs and
 * compare the parsed lists, joining the chunks where the cutting does not matter. The chunking is
 * tested on known sizes and then against a plain reference cut over grapheme boundaries. Proposal
 * blocks are made by the feature's own writer, so writing and reading are checked together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Intelligence/ParsedMessageContent.hpp"
#include "app/Tests/Intelligence/ProposalFixtures.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna {
namespace {

using Ids = std::vector<std::string>;
using Actions = std::vector<ParsedMessageContent::Action>;
namespace Fx = ProposalFixtures;

// Adds no separator, so the result equals the displayed text wherever the cuts fell.
std::string joined(const std::vector<std::string>& chunks) {
  std::string text;
  for (const auto& chunk : chunks) text += chunk;
  return text;
}

TEST(ParsedMessageContent, readsReferenceLinesByTheirPrefixes) {
  // Plural prefixes split at commas and drop repeats: "a, b, a" gives a and b. Empty pieces are
  // dropped before trimming, so "a,,b," gives two ids while "a, , b" keeps an empty one. A
  // singular prefix takes the rest of its line as one id. The prefix must open the line, leading
  // spaces aside. A carriage return and a line feed count as two line breaks, hence the extra
  // empty line.
  const struct {
    std::string text;
    Ids tasks;
    Ids events;
    Ids sections;
    std::string display;
  } cases[] = {
      {"", {}, {}, {}, ""},
      {"taskids: a, b, a", {"a", "b"}, {}, {}, ""},
      {"Tasks: A1", {"A1"}, {}, {}, ""},
      {"taskids: a, , b", {"a", "", "b"}, {}, {}, ""},
      {"taskids: a,,b,", {"a", "b"}, {}, {}, ""},
      {"taskid: a, b", {"a, b"}, {}, {}, ""},
      {"Task ID:  x \nTask Ids: y", {"x", "y"}, {}, {}, ""},
      {"taskids:", {}, {}, {}, ""},
      {"my tasks: x", {}, {}, {}, "my tasks: x"},
      {"  taskids: a\nok", {}, {}, {}, "ok"},
      {"sectionids: s1, s2\nEvents: e1\nevent id: e2", {}, {"e1", "e2"}, {"s1", "s2"}, ""},
      {"Here you go:\nTaskIDs: t1\nDone.", {"t1"}, {}, {}, "Here you go:\nDone."},
      {"a\r\nb", {}, {}, {}, "a\n\nb"},
      // The text on the two sides of a removed block joins up, a reference line too (found by the fuzzer).
      {"tasks:n```proposal```p", {"np"}, {}, {}, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = ParsedMessageContent::parse(c.text);
    EXPECT_EQ(parsed.taskIds, c.tasks) << c.text;
    EXPECT_EQ(parsed.eventIds, c.events) << c.text;
    EXPECT_EQ(parsed.sectionIds, c.sections) << c.text;
    EXPECT_EQ(joined(parsed.textChunks), c.display) << c.text;
    // A message with nothing to show still yields one empty chunk, so callers can count on a first
    // element.
    EXPECT_FALSE(parsed.textChunks.empty());
  }
}

TEST(ParsedMessageContent, readsTheActionsBlockAndLeavesItOutOfTheText) {
  // The heading must stand alone on its line. Entries split at the first arrow, so "a => b => c"
  // has the prompt "b => c", and bullets lacking either side are dropped. A blank line stays in
  // the text without ending the block; a line of other text ends it, and later bullets are plain
  // text.
  const struct {
    std::string text;
    Actions actions;
    std::string display;
  } cases[] = {
      {"Actions:\n- Plan => What next?\n- Broken\n\n- Later => Remind me\nThanks",
       {{"Plan", "What next?"}, {"Later", "Remind me"}},
       "\nThanks"},
      {"ACTIONS:\n- a => b => c", {{"a", "b => c"}}, ""},
      {"actions:\n- Go =>\n- => go", {}, ""},
      {"- a => b", {}, "- a => b"},
      {"Actions: now\n- a => b", {}, "Actions: now\n- a => b"},
      {"Actions:\ntext\n- a => b", {}, "text\n- a => b"},
      {"Actions:\n- Same => one\n- Same => two", {{"Same", "one"}, {"Same", "two"}}, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = ParsedMessageContent::parse(c.text);
    EXPECT_EQ(parsed.actions, c.actions) << c.text;
    EXPECT_EQ(joined(parsed.textChunks), c.display) << c.text;
  }
}

TEST(ParsedMessageContent, readsProposalBlocksAtTheirStoredStatusAndRemovesEveryFence) {
  auto proposal = Fx::taskCreate(Fx::task("t1", "Write report"));
  // Set to something other than pending, so the test shows that the status comes from the block.
  proposal.status = ProposalStatus::rejected;
  const auto block = *AIChatFeature::proposalBlockText(proposal);
  const auto id = proposal.id.uuidString();
  const auto longForm = block + "\n\nActions:\n- Accept => accept-proposal:" + id + "\n- Decline => reject-proposal:" + id;

  const auto parsed = ParsedMessageContent::parse(longForm, Fx::now);
  ASSERT_EQ(parsed.proposalBlocks.size(), 1U);
  EXPECT_EQ(parsed.proposalBlocks[0].id, proposal.id);
  EXPECT_EQ(parsed.proposalBlocks[0].status, "rejected");
  EXPECT_EQ(parsed.proposalBlocks[0].proposal.status, ProposalStatus::rejected);
  EXPECT_EQ(parsed.proposalBlocks[0].proposal.afterTask->title, "Write report");
  EXPECT_EQ(parsed.actions, (Actions{{"Accept", "accept-proposal:" + id}, {"Decline", "reject-proposal:" + id}}));
  // With the block and the actions gone, the two empty lines between them remain, and joined they
  // make one line feed.
  EXPECT_EQ(parsed.textChunks, (Ids{"\n"}));

  // Two copies give two entries; an upper-case fence counts; an unreadable block leaves no trace.
  std::string upper = block;
  // Skips the three backticks and overwrites the eight letters of the fence's name.
  upper.replace(3, 8, "Proposal");
  const auto twice = ParsedMessageContent::parse("a" + block + upper + "```proposal {nope}```b");
  EXPECT_EQ(twice.proposalBlocks.size(), 2U);
  EXPECT_EQ(twice.textChunks, (Ids{"ab"}));

  // An unclosed fence stays as text.
  EXPECT_EQ(ParsedMessageContent::parse("```proposal\n{}").textChunks, (Ids{"```proposal\n{}"}));
}

TEST(ParsedMessageContent, cutsChunksAfterTheLastLineFeedOrFullStopWithinReach) {
  // The full stop is character 500 of 900, within the first 800, so the cut moves back to just
  // after it and leaves 400.
  const auto dotAt500 = std::string(499, 'a') + "." + std::string(400, 'b');
  // With no line feed or full stop the cut falls at the limit itself. A text of exactly 800 stays
  // whole, and 801 leaves a chunk of one.
  const struct {
    std::string text;
    std::vector<std::size_t> sizes;
  } cases[] = {
      {std::string(2000, 'x'), {800, 800, 400}},
      {dotAt500, {500, 400}},
      {std::string(800, 'x'), {800}},
      {std::string(801, 'x'), {800, 1}},
      {"", {0}},
  };
  for (const auto& c : cases) {
    const auto chunks = ParsedMessageContent::chunkText(c.text, 800);
    std::vector<std::size_t> sizes;
    for (const auto& chunk : chunks) sizes.push_back(chunk.size());
    EXPECT_EQ(sizes, c.sizes) << c.text.size();
    // Cutting neither drops nor adds anything, the separators included.
    EXPECT_EQ(joined(chunks), c.text);
  }
  // Characters, not bytes: 900 two-byte letters cut after 800 of them.
  std::string wide;
  for (int i = 0; i < 900; ++i) wide += "\xC3\xA9";
  const auto chunks = ParsedMessageContent::chunkText(wide, 800);
  ASSERT_EQ(chunks.size(), 2U);
  EXPECT_EQ(chunks[0].size(), 1600U);
}

// The cut over the text's grapheme boundaries in every case, as the chunking did before it took
// the byte offsets of plain ASCII for its boundaries.
std::vector<std::string> chunkedByGraphemes(std::string_view text, std::size_t limit) {
  // The boundaries include both ends of the text, so there is one more of them than characters,
  // and character i lies between entries i and i + 1.
  const auto bounds = Platform::Text::graphemeBoundaries(text);
  const std::size_t count = bounds.size() - 1;
  // A limit of zero could not move the loop forward, so the text is returned whole.
  if (count <= limit || limit == 0) return {std::string(text)};
  std::vector<std::string> chunks;
  std::size_t first = 0;
  while (count - first > limit) {
    std::size_t cut = first + limit;
    // Searches back from the farthest allowed cut, so the last separator within reach wins.
    // Stopping above first keeps at least one character in a chunk, and the outer loop moves on.
    for (std::size_t index = first + limit; index > first; --index) {
      const auto character = text.substr(bounds[index - 1], bounds[index] - bounds[index - 1]);
      // Compares a whole character: a carriage return with its line feed is one grapheme, differs
      // from "\n" and is no place to cut.
      if (character == "\n" || character == ".") {
        cut = index;
        break;
      }
    }
    chunks.emplace_back(text.substr(bounds[first], bounds[cut] - bounds[first]));
    first = cut;
  }
  if (first < count) chunks.emplace_back(text.substr(bounds[first]));
  return chunks;
}

TEST(ParsedMessageContent, chunksAsTheGraphemeCutDoesForPlainAndWideTexts) {
  std::string sentences;
  while (sentences.size() < 2500) sentences += "Move the call to the afternoon.\nKeep a short break ";
  std::string accented;  // two bytes a letter: 900 bytes, 450 letters
  for (int i = 0; i < 450; ++i) accented += "\xC3\xA9";
  std::string flags;  // a flag is two regional indicators: one character of eight bytes
  // Four characters in eleven bytes per round, so 1200 characters in all, enough to be cut at 800.
  for (int i = 0; i < 300; ++i) flags += "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 x.";
  // The texts sit where bytes and characters part. After 799 letters the line ending is character
  // 800 but bytes 800 and 801, so a cut by bytes would split it. The 450 accented letters exceed
  // 800 bytes yet must stay whole at that limit.
  const std::string cases[] = {
      sentences,
      sentences.substr(0, 801),
      std::string(1700, 'x'),
      std::string(500, 'a') + "\r\n" + std::string(600, 'b') + "\r\n" + std::string(300, 'c'),  // one character of two bytes
      std::string(799, 'a') + "\r\n" + std::string(10, 'b'),
      std::string(300, '\t') + std::string(300, '\x01') + std::string(300, ' '),
      accented,
      accented + std::string(500, 'z'),
      flags,
      "caf\x65\xCC\x81 " + sentences,  // a combining accent joins the letter before it
  };
  for (const auto& text : cases) {
    // A limit of 1 puts each character in its own chunk, and 37 gives many cuts at uneven places.
    for (const std::size_t limit : {std::size_t{800}, std::size_t{1}, std::size_t{37}}) {
      EXPECT_EQ(ParsedMessageContent::chunkText(text, limit), chunkedByGraphemes(text, limit))
          << text.size() << " bytes, limit " << limit;
    }
  }
}

}  // namespace
}  // namespace Vorna
