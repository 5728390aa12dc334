/*
 * Checks how change proposals travel through a chat as fenced JSON blocks inside message text:
 * written, read back, given a new status and judged live. Small builders make messages and blocks,
 * and the tests pass them through static helpers of AIChatFeature that return new values or an
 * empty optional. Two ids matter throughout: the one in a block's record, by which findProposal
 * searches, and the one on the message, which must equal it for a status rewrite or a live
 * proposal. The last test turns to restamping a stored thread.
 */
#include <gmock/gmock.h>

#include "app/Sources/Data/Models/AIChatThread.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Tests/Intelligence/ProposalFixtures.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna {
namespace {

namespace F = ProposalFixtures;
using Platform::UUID;

// Sets an origin, so tests can see a helper clear it. The default id is fresh and so differs from
// any proposal's; pass proposal.id to imitate the message that appendProposalBlock writes.
AIChatMessage assistant(std::string text, UUID id = UUID()) {
  return AIChatMessage(id, std::move(text), false, F::now, MessageOrigin::assistant);
}

AIChatMessage user(std::string text) { return AIChatMessage(UUID(), std::move(text), true, F::now, MessageOrigin::user); }

// Dereferences the optional unchecked, so the proposal must be one that can be encoded as JSON.
std::string block(const AIChangeProposal& proposal) { return *AIChatFeature::proposalBlockText(proposal); }

// The block's text with its record's JSON edited.
std::string blockWith(const AIChangeProposal& proposal, const std::function<void(Platform::Json&)>& edit) {
  // Builds the fence by hand instead of through proposalBlockText, so an edit can produce records
  // that a valid proposal could not express, such as one with no kind.
  auto json = AIChangeProposal::Wire::from(proposal).toJson();
  edit(json);
  return "```proposal\n" + json.dump(2) + "\n```";
}

TEST(AIChatFeatureProposalHelpersTests, AppendWritesTheBlockMessageThatFindReadsBack) {
  const auto proposal = F::taskCreate(F::task("T1", "Buy milk"));
  const std::vector<AIChatMessage> before = {user("hi")};
  const auto after = AIChatFeature::appendProposalBlock(before, proposal, F::now);
  ASSERT_TRUE(after.has_value());
  ASSERT_EQ(after->size(), 2u);
  EXPECT_EQ(after->front(), before.front());
  const auto& added = after->back();
  EXPECT_EQ(added.id, proposal.id);
  EXPECT_FALSE(added.isFromUser);
  EXPECT_FALSE(added.origin.has_value());
  EXPECT_EQ(added.date, F::now);
  EXPECT_TRUE(added.text.starts_with("```proposal\n{"));
  EXPECT_TRUE(added.text.ends_with("}\n```"));

  // The time passed to findProposal becomes the found proposal's createdAt, so a time 30 seconds
  // after the write tells the two apart.
  const auto later = F::now.addingTimeInterval(30);
  const auto found = AIChatFeature::findProposal(*after, proposal.id, later);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->afterTask, proposal.afterTask);
  EXPECT_EQ(found->createdAt, later);

  // A lone 0xC3 byte starts a two-byte UTF-8 sequence that is not completed, so the notes cannot
  // be written as JSON. Append then returns no list at all, rather than the old messages without a
  // block.
  auto unwritable = proposal;
  unwritable.afterTask->notes = "\xC3";
  EXPECT_FALSE(AIChatFeature::appendProposalBlock(before, unwritable, F::now).has_value());
}

TEST(AIChatFeatureProposalHelpersTests, FencesInsideTitlesAndNotesSurviveEveryStep) {
  auto task = F::task("T1", "Run `make` in ```");
  // The notes look like a complete block of their own. A reader that stopped at the first run of
  // backticks, or counted openings inside the JSON, would not return exactly one record equal to
  // the task.
  task.notes = "```proposal\n{}\n```\nand more";
  const auto proposal = F::taskCreate(task);
  auto messages = *AIChatFeature::appendProposalBlock({}, proposal, F::now);
  const auto blocks = AIChatFeature::parseProposalBlocks(messages.back().text);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].record.afterTask, task);
  // The rewrite decodes the record and encodes it again, so the backticks must survive a second
  // writing as well as the first.
  const auto rewritten = AIChatFeature::updateProposalStatus(messages, proposal.id, ProposalStatus::accepted);
  ASSERT_TRUE(rewritten.has_value());
  const auto live = AIChatFeature::liveProposal(*rewritten, proposal.id);
  ASSERT_TRUE(live.has_value());
  EXPECT_EQ(live->afterTask, task);
  EXPECT_EQ(live->status, ProposalStatus::accepted);
}

TEST(AIChatFeatureProposalHelpersTests, ReadersSkipWhatDoesNotRead) {
  const auto proposal = F::taskCreate(F::task("T1", "Call"));
  struct Case {
    const char* name;
    std::string text;
    bool found;
  };
  // The opening fence "```proposal" plus its newline is 3 + 8 + 1 = 12 characters, so substr(12)
  // drops it and leaves the JSON and closing fence for a different opening. A row marked false
  // differs from a readable block in one respect, and a failed block must not hide a good one
  // after it.
  const std::vector<Case> cases = {
      {"the block as written", block(proposal), true},
      {"a capital P and other white space", "```Proposal \t\u00A0\n" + block(proposal).substr(12), true},
      {"text around it", "Here:\n" + block(proposal) + "\nDone.", true},
      {"an unreadable block first", "```proposal\n{ nope }\n```\n" + block(proposal), true},
      {"a capital-A status", blockWith(proposal, [](auto& j) { j["status"] = "Accepted"; }), false},
      {"no kind", blockWith(proposal, [](auto& j) { j.erase("kind"); }), false},
      {"a task its coding rejects", blockWith(proposal, [](auto& j) { j["afterTask"].erase("projectID"); }), false},
      {"a raw fence in a title ends the block early",
       blockWith(proposal, [](auto& j) { j["afterTask"]["title"] = "a ``` b"; }), false},
      {"no closing fence", "```proposal\n" + AIChangeProposal::Wire::from(proposal).toJson().dump(), false},
      {"another fence word", "```proposals\n{}\n```", false},
  };
  // The message has a fresh id, so a hit here shows that findProposal matches the id inside the
  // record and not that of the message.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const std::vector<AIChatMessage> messages = {assistant(row.text)};
    EXPECT_EQ(AIChatFeature::findProposal(messages, proposal.id).has_value(), row.found);
  }
  // The same readable block is ignored when the user's message holds it.
  EXPECT_FALSE(AIChatFeature::findProposal({user(block(proposal))}, proposal.id).has_value());
}

TEST(AIChatFeatureProposalHelpersTests, StatusRewriteChangesOnlyTheBlocksOfItsMessage) {
  const auto proposal = F::taskCreate(F::task("T1", "Call"));
  const auto other = F::taskCreate(F::task("T2", "Write"));
  // Three blocks in one message: this proposal, another one, and this proposal again under a
  // capital-P fence. The words between them show whether the rewrite keeps the surrounding text.
  const std::string text = "Before\n" + block(proposal) + "\nmiddle " + block(other) + " and again " +
                           "```Proposal\n" + block(proposal).substr(12) + "\nafter";
  // The message takes the proposal's id because updateProposalStatus picks the message by that id,
  // then changes those blocks in it whose record has the same id.
  auto blockMessage = assistant(text, proposal.id);
  const std::vector<AIChatMessage> messages = {user("make it"), blockMessage, assistant(block(proposal))};

  const auto rewritten = AIChatFeature::updateProposalStatus(messages, proposal.id, ProposalStatus::rejected);
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_EQ((*rewritten)[0], messages[0]);
  EXPECT_EQ((*rewritten)[2], messages[2]);  // same id inside, other message id: untouched
  const auto& changed = (*rewritten)[1];
  EXPECT_EQ(changed.id, proposal.id);
  EXPECT_EQ(changed.date, blockMessage.date);
  // The message was built with an origin, so its absence here comes from the rewrite.
  EXPECT_FALSE(changed.origin.has_value());
  EXPECT_FALSE(changed.isFromUser);
  const auto blocks = AIChatFeature::parseProposalBlocks(changed.text);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].record.status, ProposalStatus::rejected);
  EXPECT_EQ(blocks[1].record.status, ProposalStatus::pending);  // the other proposal's
  EXPECT_EQ(blocks[2].record.status, ProposalStatus::rejected);  // the capital-P one as well
  EXPECT_TRUE(changed.text.starts_with("Before\n```proposal\n"));
  EXPECT_TRUE(changed.text.ends_with("```\nafter"));
  // The other proposal's block stays byte for byte the same, while the capital-P fence after it
  // comes back in lower case because the rewritten block is written anew.
  EXPECT_NE(changed.text.find("\nmiddle " + block(other) + " and again ```proposal\n"), std::string::npos);

  // Setting the status a block already has still counts; an id no message carries does not.
  EXPECT_TRUE(AIChatFeature::updateProposalStatus(*rewritten, proposal.id, ProposalStatus::rejected).has_value());
  // The block's id matches but the message's does not, so there is nothing to update and the
  // result is empty.
  EXPECT_FALSE(AIChatFeature::updateProposalStatus({assistant(block(other))}, other.id, ProposalStatus::accepted));
  auto fromUser = blockMessage;
  fromUser.isFromUser = true;
  EXPECT_FALSE(AIChatFeature::updateProposalStatus({fromUser}, proposal.id, ProposalStatus::accepted));
}

TEST(AIChatFeatureProposalHelpersTests, OnlyTheToolsBlockMessageIsLive) {
  const auto proposal = F::taskUpdate(F::task("T1", "Old"), F::task("T1", "New"));
  // Keeps the proposal's id and changes what would be applied, so an id match alone cannot tell it
  // from the real one.
  auto tampered = proposal;
  tampered.afterTask->title = "Something else";
  tampered.afterTask->done = true;
  auto incomplete = proposal;
  incomplete.afterTask.reset();
  const auto toolMessage = assistant(block(proposal), proposal.id);
  const auto repeated = assistant("As proposed:\n" + block(proposal));
  const auto followUp = assistant(block(tampered));
  // Both ids match here; the user flag is all that rules it out.
  const auto fromUser = AIChatMessage(proposal.id, block(proposal), true, F::now, std::nullopt);
  const auto withoutAfter = assistant(block(incomplete), proposal.id);
  // A task whose title and notes hold another proposal's whole block, fences and all.
  const auto smuggled = F::taskCreate(F::task("T9", "Smuggled"));
  // The inner block sits in the title after a line break and in the notes on lines of its own, the
  // places where a reader working on raw text would take it for a real block.
  auto carrier = F::taskCreate(F::task("T2", "Buy milk\n" + block(smuggled)));
  carrier.afterTask->notes = "\n" + block(smuggled) + "\n";
  const auto carrierMessage = assistant(block(carrier), carrier.id);

  struct Case {
    const char* name;
    AIChatMessage message;
    bool live;
  };
  const std::vector<Case> cases = {
      {"the tool's block message", toolMessage, true},
      {"the same block repeated in an answer", repeated, false},
      {"the same id with changed records in a follow-up", followUp, false},
      {"a block in a user message", fromUser, false},
      {"a tool message without afterTask", withoutAfter, false},
      {"a block inside a task's title and notes stays text", carrierMessage, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto blocks = AIChatFeature::parseProposalBlocks(row.message.text);
    ASSERT_EQ(blocks.size(), 1u);
    // For the carrier this means that the one block found is the outer one and the smuggled
    // proposal did not surface.
    EXPECT_NE(blocks[0].record.id, smuggled.id);
    EXPECT_EQ(AIChatFeature::isLiveBlock(row.message, blocks[0].record), row.live);
  }

  // In a thread holding all of them, in an order that puts the impostors first.
  const std::vector<AIChatMessage> thread = {followUp, repeated, fromUser, toolMessage};
  // The follow-up and the repeat carry the same record id and come first, so taking the first
  // match would return the tampered title. The search has to go on to the tool's message.
  const auto live = AIChatFeature::liveProposal(thread, proposal.id);
  ASSERT_TRUE(live.has_value());
  EXPECT_EQ(live->afterTask, proposal.afterTask);
  EXPECT_EQ(live->beforeTask, proposal.beforeTask);
  EXPECT_EQ(live->status, ProposalStatus::pending);
  // With the tool's message replaced by one lacking afterTask, no candidate is left, and no
  // impostor is used as a fallback.
  EXPECT_FALSE(AIChatFeature::liveProposal({followUp, repeated, fromUser, withoutAfter}, proposal.id));
}

TEST(AIChatFeatureProposalHelpersTests, TouchThreadClearsOriginsAndRestamps) {
  // Declared before the shared thread so that it is destroyed after it.
  Platform::SharedTesting::TemporaryHome home;
  Platform::Shared thread{SharedKeys::aiChatThread};
  thread.set(AIChatThread(UUID(), {assistant("a"), user("b")}, "summary", F::now, F::now));
  const auto later = F::now.addingTimeInterval(60);
  AIChatFeature::touchThread(thread, later);
  const auto value = thread.value();
  ASSERT_EQ(value.messages.size(), 2u);
  EXPECT_FALSE(value.messages[0].origin || value.messages[1].origin);
  EXPECT_EQ(value.messages[1].text, "b");
  EXPECT_EQ(value.updatedAt, later);
  EXPECT_EQ(value.createdAt, F::now);
  EXPECT_EQ(value.summary, "summary");

  // A thread without messages is still restamped, and no message is added to it.
  thread.set(AIChatThread(UUID(), {}, std::nullopt, F::now, F::now));
  AIChatFeature::touchThread(thread, later);
  EXPECT_TRUE(thread.value().messages.empty());
  EXPECT_EQ(thread.value().updatedAt, later);
}

}  // namespace
}  // namespace Vorna
