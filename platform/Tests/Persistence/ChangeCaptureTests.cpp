/*
 * Checks that a ModelContext can record what one operation changes and later undo, redo or drop
 * just that. A capture is opened with beginCapture, filled by changes made while an OperationScope
 * names the operation, and taken with endCapture; revert and reapply play the resulting ChangeSet
 * back, while rollbackOperation undoes the operation directly. Each case works on an in-memory
 * store of its own, built by Fixture. The last two tests hold quicker paths to the plain result,
 * one by running both side by side, the other by seeded steps checked against a map of expected
 * records.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Persistence/PersistenceError.hpp"
#include "platform/Tests/Persistence/PersistenceTestModels.hpp"

using namespace Platform;

namespace {

// The context is built from the container, so the container has to be declared first; it is then
// also destroyed last.
struct Fixture {
  ModelContainer container{testSchema(), ModelConfiguration::inMemory()};
  ModelContext context{container};

  // Inserts without saving, so the note stays pending until the test saves. The note returned is
  // the one given to insert, which lets later change and remove calls act on that record.
  Note stored(const std::string& id, const std::string& title, std::int64_t rank = 0) {
    auto n = note(id, title, rank);
    context.insert(n);
    return n;
  }
  // The store as id, title and rank, for comparing it whole. Pending changes show up too, since
  // tests call this before a save. Other properties are left out, so a difference in them goes
  // unseen here.
  std::map<std::string, std::pair<std::string, std::int64_t>> contents() {
    std::map<std::string, std::pair<std::string, std::int64_t>> out;
    for (const auto& n : context.fetch<Note>()) out[n.id] = {n.title, n.rank};
    return out;
  }
};

using Contents = std::map<std::string, std::pair<std::string, std::int64_t>>;

}  // namespace

TEST(ChangeCapture, CapturesOnlyTheCurrentOperationsNetChanges) {
  Fixture f;
  auto kept = f.stored("kept", "k");
  auto gone = f.stored("gone", "g");
  f.context.save();

  const auto op = OperationToken::make();
  const auto other = OperationToken::make();
  // Two captures are open at once. The scope in force at a change decides which of them receives
  // it.
  f.context.beginCapture(op);
  f.context.beginCapture(other);
  {
    ModelContext::OperationScope scope(f.context, op);
    auto added = f.stored("added", "a");
    auto transient = f.stored("transient", "t");
    f.context.remove(transient);  // inserted and deleted: no change left
    // Two changes of one record fold into a single entry: its before stays k from the first and
    // its after becomes k3 from the second.
    kept.title = "k2";
    f.context.change(kept);
    kept.title = "k3";
    f.context.change(kept);
    f.context.remove(gone);
    auto back = kept;
    back.title = "k3";
    f.context.change(back);  // no net change beyond the first
  }
  f.stored("outside", "o");  // no current operation: never captured
  {
    ModelContext::OperationScope scope(f.context, other);
    f.stored("theirs", "x");
  }
  // Hands out the set and closes this capture. The one for other stays open and can still be read
  // with capturedChanges.
  const auto changes = f.context.endCapture(op);
  EXPECT_FALSE(f.context.isCapturing(op));
  // Seven calls on four records leave three entries, in the order the records were touched: added,
  // kept, gone.
  ASSERT_EQ(changes.changes.size(), 3u);
  EXPECT_EQ(changes.changes[0].kind, RecordChange::Kind::inserted);
  // Values are read by position: 0 is the id and 1 the title.
  EXPECT_EQ(std::get<std::string>((*changes.changes[0].after)[0]), "added");
  EXPECT_EQ(changes.changes[1].kind, RecordChange::Kind::changed);
  EXPECT_EQ(std::get<std::string>((*changes.changes[1].before)[1]), "k");
  EXPECT_EQ(std::get<std::string>((*changes.changes[1].after)[1]), "k3");
  EXPECT_EQ(changes.changes[2].kind, RecordChange::Kind::deleted);
  EXPECT_FALSE(changes.changes[2].after);
  EXPECT_EQ(f.context.capturedChanges(other).changes.size(), 1u);

  // The operation source names the operation when no scope does.
  std::optional<OperationToken> running = other;
  // The source captures running by reference, so the reset below takes effect without setting the
  // source again.
  f.context.setOperationSource([&] { return running; });
  f.stored("fromSource", "s");
  running.reset();
  f.stored("noSource", "n");
  // The two are theirs and fromSource. When noSource was stored the source named no operation, so
  // no capture took it.
  EXPECT_EQ(f.context.capturedChanges(other).changes.size(), 2u);
}

TEST(ChangeCapture, RevertAndReapplyRestoreTheStoreAcrossSaves) {
  Fixture f;
  auto edited = f.stored("edited", "before", 1);
  auto deleted = f.stored("deleted", "d", 2);
  f.context.save();
  // This and the later snapshot are the two states the set must lead to: revert to this one,
  // reapply to the other.
  const Contents start = f.contents();

  const auto op = OperationToken::make();
  f.context.beginCapture(op);
  {
    ModelContext::OperationScope scope(f.context, op);
    f.stored("added", "a", 3);
    edited.title = "after";
    f.context.change(edited);
    f.context.remove(deleted);
  }
  // Taken before the save. The same set is then played three times, across further saves, so
  // playing it must not use it up.
  const auto changes = f.context.endCapture(op);
  f.context.save();
  const Contents done = f.contents();

  // Each kind is turned round: the added note goes, the edited one gets its old title, and the
  // deleted one returns.
  f.context.revert(changes);
  f.context.save();
  EXPECT_EQ(f.contents(), start);
  // The deleted record is back under its own identity.
  EXPECT_EQ(f.context.model<Note>(deleted.persistentModelID)->title, "d");

  f.context.reapply(changes);
  f.context.save();
  EXPECT_EQ(f.contents(), done);
  // Compared without a save this time, so undoing must already show in what the context reads.
  f.context.revert(changes);
  EXPECT_EQ(f.contents(), start);
}

TEST(ChangeCapture, RevertKeepsAnotherOperationsLaterChange) {
  Fixture f;
  auto shared = f.stored("shared", "t0", 0);
  f.context.save();
  const auto mine = OperationToken::make();
  f.context.beginCapture(mine);
  {
    ModelContext::OperationScope scope(f.context, mine);
    shared.title = "mine";
    shared.rank = 1;
    f.context.change(shared);
  }
  const auto changes = f.context.endCapture(mine);
  shared.rank = 7;  // a later change of one of the same properties, e.g. by a sync
  f.context.change(shared);
  // Revert works property by property. The title still holds what the operation wrote and returns
  // to t0. The rank no longer holds the operation's 1, so the later 7 stays; putting back the
  // whole record would lose it.
  f.context.revert(changes);
  EXPECT_EQ(f.contents(), (Contents{{"shared", {"t0", 7}}}));
}

TEST(ChangeCapture, RollingBackOneOperationLeavesOthersPendingChanges) {
  Fixture f;
  auto base = f.stored("base", "b", 0);
  f.context.save();

  const auto failing = OperationToken::make();
  f.context.beginCapture(failing);
  f.stored("pendingSync", "s");  // another task's change, not captured
  {
    ModelContext::OperationScope scope(f.context, failing);
    f.stored("stepAdded", "x");
    base.title = "step";
    f.context.change(base);
  }
  // Takes back the operation's own entries and ends its capture. The note pendingSync waits in the
  // same unsaved transaction, so a plain rollback would have lost it; it must stay pending, which
  // is why hasChanges is still true.
  f.context.rollbackOperation(failing);
  EXPECT_FALSE(f.context.isCapturing(failing));
  EXPECT_EQ(f.contents(), (Contents{{"base", {"b", 0}}, {"pendingSync", {"s", 0}}}));
  EXPECT_TRUE(f.context.hasChanges());
  f.context.save();
  EXPECT_EQ(f.contents(), (Contents{{"base", {"b", 0}}, {"pendingSync", {"s", 0}}}));

  // When everything pending is the operation's own, nothing stays pending.
  const auto alone = OperationToken::make();
  f.context.beginCapture(alone);
  {
    ModelContext::OperationScope scope(f.context, alone);
    f.stored("solo", "s");
  }
  f.context.rollbackOperation(alone);
  EXPECT_FALSE(f.context.hasChanges());
  // The two are base and pendingSync, both saved before this operation began.
  EXPECT_EQ(f.context.fetchCount<Note>(), 2u);
}

TEST(ChangeCapture, AFullRollbackForgetsTheUnsavedPartOfACapture) {
  Fixture f;
  const auto op = OperationToken::make();
  f.context.beginCapture(op);
  // Stays open to the end of the test, across the save and the rollback, so both notes belong to
  // the operation.
  ModelContext::OperationScope scope(f.context, op);
  f.stored("saved", "s");
  f.context.save();
  f.stored("unsaved", "u");
  // Drops the notes and the capture entries made since the save, but leaves the capture open. If
  // the entry for unsaved stayed, the set would describe a note the store no longer has.
  f.context.rollback();
  const auto changes = f.context.capturedChanges(op);
  ASSERT_EQ(changes.changes.size(), 1u);
  EXPECT_EQ(std::get<std::string>((*changes.changes[0].after)[0]), "saved");
}

TEST(ChangeCapture, AFailedRevertChangesNothing) {
  Fixture f;
  auto first = f.stored("first", "f");
  f.context.save();
  const auto op = OperationToken::make();
  f.context.beginCapture(op);
  {
    ModelContext::OperationScope scope(f.context, op);
    // Changes the id itself, so reverting needs the id first to be free again.
    first.id = "renamed";
    f.context.change(first);
    f.stored("second", "s");  // reverted first, then undone again by the failure
  }
  const auto changes = f.context.endCapture(op);
  f.context.save();
  // Someone takes the id the revert needs back.
  auto taker = note("first", "taker");
  f.context.insert(taker);
  f.context.save();
  const Contents before = f.contents();
  // Revert is all or nothing. When the rename back meets the taken id, the removal of second that
  // came before it has to be taken back too.
  try {
    f.context.revert(changes);
    FAIL() << "revert succeeded";
  } catch (const PersistenceError& error) {
    EXPECT_EQ(error.kind(), PersistenceError::Kind::duplicateID);
  }
  // Three notes must be there: renamed, second, and the taker under the id first.
  EXPECT_EQ(f.contents(), before);
}

// A change given the values its record was read with skips reading the row again; every outcome
// must be the plain change's: the stored rows, what the operation captured, the write counts, a
// refusal, and the store after the operation is rolled back.
TEST(ChangeCapture, AChangeFromTheValuesItWasReadWithActsAsAPlainChange) {
  struct Row {
    const char* name;
    std::function<void(Note&)> edit;
  };
  // The rank row sets 3 where 3 already stands, and the last row takes the id of the other stored
  // note, b, to provoke a refusal.
  const std::vector<Row> rows = {
      {"nothing changes", [](Note&) {}},
      {"one property", [](Note& n) { n.title = "renamed"; }},
      {"an optional set and lists", [](Note& n) {
         n.due = Date(800'000'000);
         n.tags = {"x", "y"};
         n.flags = {{"seen", true}};
       }},
      {"an optional cleared", [](Note& n) { n.due.reset(); }},
      {"every property", [](Note& n) {
         n = note("fresh", "all new", 9);
         n.done = true;
         n.tags = {"z"};
       }},
      {"a set value put back", [](Note& n) { n.rank = 3; }},
      {"the id another record holds", [](Note& n) { n.id = "b"; }},
  };
  // Everything a change can leave behind here, compared in one go. The comparison is defaulted, so
  // a field added later is compared without more code.
  struct Outcome {
    std::vector<RecordValues> rows;
    ChangeSet captured;
    std::uint64_t writes = 0;
    std::optional<PersistenceError::Kind> refusal;
    std::vector<RecordValues> afterRollback;
    bool operator==(const Outcome&) const = default;
  };
  // Takes all persistent values, unlike contents, so a difference in due, tags or flags shows as
  // well.
  const auto stored = [](ModelContext& context) {
    std::vector<RecordValues> values;
    for (const auto& n : context.fetch<Note>()) values.push_back(n.persistentValues());
    return values;
  };
  // Plays one edit in a fresh store, by either way of calling change. Both ways start from the
  // same records, so their outcomes can be compared directly.
  const auto run = [&](const Row& row, bool capturing, bool fromReadValues) {
    Fixture f;
    auto a = note("a", "first", 3);
    a.due = Date(700'000'000);
    a.tags = {"t"};
    a.flags = {{"f", false}};
    f.context.insert(a);
    f.stored("b", "second");
    f.context.save();
    const auto op = OperationToken::make();
    // The scope below is open in both modes; only this call decides whether the change is
    // captured.
    if (capturing) f.context.beginCapture(op);
    Outcome outcome;
    {
      ModelContext::OperationScope scope(f.context, op);
      auto read = f.context.fetch<Note>(FetchDescriptor<Note>(Property("id") == "a")).front();
      // Must be taken before the edit, since change is given them as the values the record was
      // read with.
      auto values = read.persistentValues();
      const auto identity = read.persistentModelID;
      row.edit(read);
      // The row that assigns a whole new note overwrites the identity too. Without putting it
      // back, the change would no longer name the record that was read.
      read.persistentModelID = identity;
      try {
        if (fromReadValues) {
          f.context.change(read, std::move(values));
        } else {
          f.context.change(read);
        }
      } catch (const PersistenceError& error) {
        // The refusal is kept as a result instead of ending the run, so the state of the store
        // after it is compared as well.
        outcome.refusal = error.kind();
      }
    }
    // Rows, capture and write count must be read before the operation is rolled back, which
    // changes the store and ends the capture.
    outcome.rows = stored(f.context);
    outcome.captured = f.context.capturedChanges(op);
    outcome.writes = f.context.writesTo(Note::entitySchema());
    if (capturing) f.context.rollbackOperation(op);
    outcome.afterRollback = stored(f.context);
    return outcome;
  };
  for (const auto& row : rows) {
    for (const bool capturing : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (capturing ? ", captured" : ", not captured"));
      const auto plain = run(row, capturing, false);
      EXPECT_EQ(run(row, capturing, true), plain);
      // If both ways wrongly accepted the id, their outcomes would still be equal, so the refusal
      // is also checked by itself.
      if (std::string(row.name) == "the id another record holds") {
        EXPECT_EQ(plain.refusal, PersistenceError::Kind::duplicateID);
      }
    }
  }
}

// What a capture holds at a save is kept without a copy until one of its entries changes; a full
// rollback must still bring back exactly what it held at that save (a copy of it is the plain
// computation), and the rows written through the few properties that change must be the rows a
// write of every property leaves. Seeded steps over a handful of records: inserts, changes of any
// set of properties (with and without the values read), deletions, saves and rollbacks.
TEST(ChangeCapture, ACaptureRolledBackIsWhatItHeldAtTheLastSave) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    Fixture f;
    // The plain model of the store: expected is what it should hold now, saved what it held at the
    // last save and returns to on a rollback.
    std::map<std::string, Note> saved;
    std::map<std::string, Note> expected;
    const auto op = OperationToken::make();
    f.context.beginCapture(op);
    ModelContext::OperationScope scope(f.context, op);
    // Starts empty like saved, so a rollback before the first save must leave an empty capture and
    // an empty store.
    ChangeSet atSave;
    std::uint32_t state = seed * 2654435761u;
    // A small linear congruential generator, so a seed gives the same steps everywhere; its
    // unsigned overflow just wraps. The lowest eight bits are dropped because the low bits of such
    // a generator repeat in short cycles.
    const auto next = [&](std::uint32_t bound) {
      state = state * 1664525u + 1013904223u;
      return (state >> 8) % bound;
    };
    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE(step);
      // Just six ids for 300 steps, so inserts, changes and deletions keep meeting the same
      // records.
      const auto id = "n" + std::to_string(next(6));
      const auto found = expected.find(id);
      // Of the seven draws three insert or change, one deletes, two save and one rolls back.
      switch (next(7)) {
        case 0:
        case 1:
        case 2: {
          if (found == expected.end()) {
            auto added = note(id, "t" + std::to_string(step), step);
            f.context.insert(added);
            expected.emplace(id, added);
            break;
          }
          // Read from the store and not taken from the model, so the values passed on as read are
          // really what the store gave.
          auto records = f.context.fetch(FetchDescriptor<Note>(Property("id") == id));
          ASSERT_EQ(records.size(), 1u);
          auto& record = records.front();
          const auto read = record.persistentValues();
          // Each of five bits picks one property, which reaches every subset: 5 changes title and
          // done, 31 all five, 0 none.
          const auto which = next(32);
          if (which & 1u) record.title = "t" + std::to_string(step);
          if (which & 2u) record.rank = step;
          if (which & 4u) record.done = !record.done;
          // Set on even steps and cleared on odd ones, so both directions of an optional are
          // written.
          if (which & 8u) record.due = step % 2 == 0 ? std::optional(Date(700'000'000 + step)) : std::nullopt;
          if (which & 16u) record.tags = {"tag" + std::to_string(step)};
          if (next(2) == 0) {
            f.context.change(record, read);
          } else {
            f.context.change(record);
          }
          found->second = record;
          break;
        }
        case 3:
          if (found != expected.end()) {
            f.context.remove(found->second);
            expected.erase(found);
          }
          break;
        case 4:
        case 5:
          f.context.save();
          saved = expected;
          // A real copy, to hold against what the capture contains after a later rollback.
          atSave = f.context.capturedChanges(op);
          break;
        case 6:
          f.context.rollback();
          expected = saved;
          EXPECT_EQ(f.context.capturedChanges(op), atSave);
          break;
      }
      std::map<std::string, RecordValues> rows;
      for (const auto& n : f.context.fetch<Note>()) rows.emplace(n.id, n.persistentValues());
      // The read of one id takes a statement of its own; it must find what any other read finds.
      const auto byID = f.context.fetch(FetchDescriptor<Note>(Property("id") == id));
      const auto byList = f.context.fetch(FetchDescriptor<Note>(Property("id").isIn(std::vector<std::string>{id})));
      // The two reads by id and the count must agree, also when the id is absent and all three
      // find nothing.
      ASSERT_EQ(byID.size(), byList.size());
      EXPECT_EQ(f.context.fetchCount(FetchDescriptor<Note>(Property("id") == id)), byList.size());
      for (std::size_t i = 0; i < byID.size(); ++i) {
        EXPECT_EQ(byID[i].persistentValues(), byList[i].persistentValues());
        EXPECT_EQ(byID[i].persistentModelID, byList[i].persistentModelID);
      }
      std::map<std::string, RecordValues> wanted;
      for (const auto& [key, n] : expected) wanted.emplace(key, n.persistentValues());
      // Checked after each step, pending or saved, so a failure names the step that caused it.
      // Both maps are keyed by id, so the order of the fetch plays no part.
      ASSERT_EQ(rows, wanted);
    }
    // The whole capture still takes the store back to where it began.
    const auto changes = f.context.endCapture(op);
    f.context.save();
    f.context.revert(changes);
    f.context.save();
    // The capture was opened on an empty store, so undoing all of it leaves no note.
    EXPECT_EQ(f.context.fetchCount<Note>(), 0u);
  }
}
