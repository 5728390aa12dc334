/*
 * Checks what accepting and rejecting the assistant's proposals leaves behind: the status in each
 * thread block, the shared pending and applying lists, the applier's record of writes and the
 * warning. The fixture seeds two pending proposals; a test then sends review actions to a store,
 * runs the loop and reads shared state back. The table test puts the same start in place before
 * each sequence, so no case leans on the one before it. A delay on the applier keeps a write open
 * until the test moves the clock, which is how two actions are made to overlap.
 */
#include "app/Tests/Intelligence/AIChatTestSupport.hpp"

#include <functional>

#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Tests/Intelligence/ProposalFixtures.hpp"

namespace Vorna::ChatTesting {
namespace {

using F = AIChatFeature;
// The sequences run on a plain store over the test's loop: they are checked by what they leave.
using Store = Platform::Store<F>;
using Decision = F::ReviewedChange::Decision;
namespace Fx = ProposalFixtures;

// Two live proposals, each the block message its tool wrote, both pending.
class AIChatReviewTest : public ChatFeatureTest {
 public:
  AIChatReviewTest() {
    // The ids are fixed and differ from each other, since statuses, claims and writes are all
    // looked up by id.
    first.id = *Platform::UUID::fromString("11111111-1111-4111-8111-111111111111");
    second.id = *Platform::UUID::fromString("22222222-2222-4222-8222-222222222222");
    auto messages = *F::appendProposalBlock({}, first, now);
    messages = *F::appendProposalBlock(messages, second, now);
    setMessages(messages);
    // The recording applier looks ids up in this list and skips one it does not hold, so a
    // proposal has to stand here as well as in the thread.
    Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).set({first, second});
  }

  // Reads the status from the thread's block, not from the proposal passed in, whose own status
  // stays as built. The thread must hold a block for it, as the result is dereferenced unchecked.
  ProposalStatus statusOf(const AIChangeProposal& proposal) const {
    return F::liveProposal(thread().messages, proposal.id)->status;
  }
  int writesOf(const AIChangeProposal& proposal) const {
    const auto found = applier.writes.find(proposal.id);
    return found == applier.writes.end() ? 0 : found->second;
  }
  std::size_t pendingCount() const { return Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).value().size(); }
  std::optional<std::string> warning() const {
    const auto shown = Platform::Shared(SharedKeys::warning).value();
    return shown ? std::optional(shown->title) : std::nullopt;
  }

  // Runs what is ready without moving the clock, so a delayed write stays asleep; wait is what
  // lets it finish.
  void settle() { loop.runUntilIdle(); }
  void wait(Platform::Duration duration) { loop.advance(*clock, duration); }

  AIChangeProposal first = Fx::taskCreate(Fx::task("t1", "Write report"));
  AIChangeProposal second = Fx::taskCreate(Fx::task("t2", "Call Sam"));
};


TEST_F(AIChatReviewTest, everySequenceWritesEachProposalAtMostOnce) {
  using Steps = std::function<void(AIChatReviewTest&, Store&)>;
  // The end state each sequence must reach. The reviewed column counts records in the store's
  // state: a rejection and each proposal applied by accept all add one, while a single accept adds
  // none.
  const struct {
    const char* name;
    Steps steps;
    ProposalStatus first;
    ProposalStatus second;
    int firstWrites;
    int secondWrites;
    std::size_t pending;
    std::size_t reviewed;
    bool warned;
  } cases[] = {
      {"accept twice",
       [&](AIChatReviewTest& t, Store& store) {
         // The write takes a second, so the second accept arrives while the first is still under
         // way.
         t.applier.delay = 1s;
         store.send(F::AcceptProposal{t.first});
         store.send(F::AcceptProposal{t.first});
         t.wait(1s);
       },
       ProposalStatus::accepted, ProposalStatus::pending, 1, 0, 1, 0, false},
      {"reject, then accept all",
       [&](AIChatReviewTest& t, Store& store) {
         store.send(F::RejectProposal{t.first});
         // Only the second proposal is still pending here, so the batch writes that one: one
         // record for the rejection and one for the batch make 2.
         store.send(F::AcceptAllProposals{});
         t.settle();
         store.send(F::AcceptProposal{t.first});  // decided already: nothing
       },
       ProposalStatus::rejected, ProposalStatus::accepted, 0, 1, 0, 2, false},
      {"a failed accept, then a retry",
       [&](AIChatReviewTest& t, Store& store) {
         // The applier forgets a failing id once it has thrown, so the retry below goes through.
         // The warning of the first attempt is still set at the end.
         t.applier.failing = {t.first.id};
         store.send(F::AcceptProposal{t.first});
         t.settle();
         EXPECT_EQ(t.statusOf(t.first), ProposalStatus::pending);
         store.send(F::AcceptProposal{t.first});
       },
       ProposalStatus::accepted, ProposalStatus::pending, 1, 0, 1, 0, true},
      {"written, a crash before the status, then accept",
       [&](AIChatReviewTest& t, Store& store) {
         t.applier.writes[t.first.id] = 1;  // the task is in the store; its block still says pending
         // The applier finds the entry and changes nothing, yet the accept succeeds and the block
         // moves on to accepted.
         store.send(F::AcceptProposal{t.first});
       },
       ProposalStatus::accepted, ProposalStatus::pending, 1, 0, 1, 0, false},
      {"two accept-alls at once",
       [&](AIChatReviewTest& t, Store& store) {
         t.applier.delay = 1s;
         store.send(F::AcceptAllProposals{});
         store.send(F::AcceptAllProposals{});
         // Each wait covers one write of a second, enough for two that run one after the other.
         t.wait(1s);
         t.wait(1s);
         t.settle();
         t.settle();
       },
       ProposalStatus::accepted, ProposalStatus::accepted, 1, 1, 0, 2, false},
      {"decline all while an accept runs",
       [&](AIChatReviewTest& t, Store& store) {
         t.applier.delay = 1s;
         store.send(F::AcceptProposal{t.first});
         // The running accept holds the first proposal, so declining all takes only the second and
         // leaves one record.
         store.send(F::RejectAllProposals{});
         t.wait(1s);
       },
       ProposalStatus::accepted, ProposalStatus::rejected, 1, 0, 0, 1, false},
      {"accept all with a failure",
       [&](AIChatReviewTest& t, Store& store) {
         // The batch goes on after a failure: the first proposal stays pending and is the 1 left
         // over, the second is written and recorded.
         t.applier.failing = {t.first.id};
         store.send(F::AcceptAllProposals{});
         t.settle();
       },
       ProposalStatus::pending, ProposalStatus::accepted, 0, 1, 1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AIChatReviewTest& t = *this;
    // Each case from the same start.
    t.applier = {};
    // The thread, the pending list and the warning live in shared state, so a new store alone
    // would still see what the last case left.
    auto messages = *F::appendProposalBlock({}, first, now);
    setMessages(*F::appendProposalBlock(messages, second, now));
    Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).set({first, second});
    Platform::Shared(SharedKeys::warning).set(std::nullopt);
    {
      auto store = Platform::withDependencies([&](auto& values) { prepare(values); },
                                              [] { return Platform::makeStore<F>(F::State{}); });
      c.steps(t, store);
      // Some sequences end with work still queued, such as the retry after a failure, so the loop
      // is drained before anything is compared.
      loop.runUntilIdle();
      EXPECT_EQ(statusOf(first), c.first);
      EXPECT_EQ(statusOf(second), c.second);
      EXPECT_EQ(writesOf(first), c.firstWrites);
      EXPECT_EQ(writesOf(second), c.secondWrites);
      EXPECT_EQ(pendingCount(), c.pending);
      EXPECT_EQ(store.state().reviewedChanges.size(), c.reviewed);
      EXPECT_EQ(warning().has_value(), c.warned);
      // Claims must be given back on success and on failure alike.
      EXPECT_TRUE(Platform::Shared(AIChangeProposalKeys::applyingAIChangeProposals).value().empty());
    }
  }
}

TEST_F(AIChatReviewTest, rejectingRecordsTheDecisionAndAFailedAcceptIsShown) {
  auto store = makeStore();
  store.send(F::RejectProposal{first}, [&](auto& s) {
    s.reviewedChanges.append({.id = Platform::UUID(Platform::UUID::Bytes{}),
                              .proposalId = first.id,
                              .kind = AIChangeProposalKind::taskCreate,
                              .decision = Decision::rejected,
                              .title = "Write report",
                              .date = now});
    // Copies the thread as it now stands, so this expectation pins the record and the pending list
    // but not the block's text.
    s.thread.withLock([&](AIChatThread& value) { value = thread(); });
    s.pendingProposals.set({second});
  });
  applier.failing = {second.id};
  store.send(F::AcceptProposal{second});
  store.finish();
  EXPECT_EQ(warning(), "Error applying change");
}

TEST_F(AIChatReviewTest, anAnnouncedProposalGetsAMessageWithItsBlockAndBothActions) {
  auto store = makeStore();
  const auto id = first.id.uuidString();
  // The thread already holds this proposal's block from the fixture, so the announced message is
  // the one at the back.
  store.send(F::AppendProposalMessage{first.id}, [&](auto& s) { s.thread.withLock([&](AIChatThread& value) { value = thread(); }); });
  const auto added = thread().messages.back();
  EXPECT_NE(added.id, first.id);
  EXPECT_EQ(added.text, *F::proposalBlockText(first) + "\n\nActions:\n- Accept => accept-proposal:" + id +
                            "\n- Decline => reject-proposal:" + id);
  store.send(F::AppendProposalMessage{Platform::UUID::zero()});
}

// "Accept all" writes one proposal after another; the program quits after the first write. That
// proposal's block already reads accepted in the thread, and the thread went to be saved, so an
// accept after the restart cannot write it again.
TEST_F(AIChatReviewTest, eachProposalOfAcceptAllReadsAcceptedAsSoonAsItIsWritten) {
  // A second for each write splits the batch: after the first wait one proposal is done and the
  // other is still asleep.
  applier.delay = 1s;
  auto store = Platform::withDependencies([&](auto& values) { prepare(values); },
                                          [] { return Platform::makeStore<F>(F::State{}); });
  // Taken before the batch starts, so the later comparison counts only the saves it causes.
  const auto savesBefore = cloud->count();
  store.send(F::AcceptAllProposals{});
  wait(1s);
  ASSERT_EQ(writesOf(first), 1);
  ASSERT_EQ(writesOf(second), 0);
  EXPECT_EQ(statusOf(first), ProposalStatus::accepted) << "written, yet pending in the thread";
  EXPECT_EQ(statusOf(second), ProposalStatus::pending);
  // Lets the save run while the clock stands still, so the second write cannot finish in between.
  settle();
  EXPECT_GT(cloud->count(), savesBefore) << "the accepted block was not saved";
  wait(1s);
  settle();
  EXPECT_EQ(statusOf(second), ProposalStatus::accepted);
}

// A task is titled by its own title and a section by the one in afterSection; with only a kind
// given, the title falls back to that kind's noun.
TEST(AIChatReviewTitles, aReviewedChangeIsTitledByItsRecord) {
  EXPECT_EQ(F::reviewTitle(Fx::taskCreate(Fx::task("t", "Write"))), "Write");
  EXPECT_EQ(F::reviewTitle(Fx::proposal(AIChangeProposalKind::taskUpdate)), "Task");
  EXPECT_EQ(F::reviewTitle(Fx::proposal(AIChangeProposalKind::eventCreate)), "Event");
  EXPECT_EQ(F::reviewTitle(Fx::proposal(AIChangeProposalKind::sectionCreate)), "Section");
  auto section = Fx::proposal(AIChangeProposalKind::sectionCreate);
  section.afterSection = Fx::section("s", "Errands");
  EXPECT_EQ(F::reviewTitle(section), "Errands");
}

}  // namespace
}  // namespace Vorna::ChatTesting
