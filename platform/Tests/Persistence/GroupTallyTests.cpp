/*
 * Holds the counts GroupTally keeps against a fresh count over the records, after inserts,
 * changes, deletions, rollbacks and undo. A tally comes into being when it is first read, so tests
 * write both before and after that first read. Further tests narrow the result with a Selection,
 * check which requests are refused, and follow the stamps by which a reader can tell that a tally
 * has moved. The tables run their changes through TallyFixture, on an in-memory store.
 */
#include "platform/Persistence/GroupTally.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Persistence/PersistenceError.hpp"
#include "platform/Tests/Persistence/PersistenceTestModels.hpp"

using namespace Platform;

namespace {

// As the context is built from the container, the container has to be declared first.
struct TallyFixture {
  ModelContainer container{testSchema(), ModelConfiguration::inMemory()};
  ModelContext context{container};

  // Leaves the note pending. The title is the same throughout because these tests group by done,
  // rank or both, never by title.
  Note stored(const std::string& id, std::int64_t rank, bool done = false) {
    auto n = note(id, "t", rank);
    n.done = done;
    context.insert(n);
    return n;
  }
  // An id that is not stored throws from at, so a row naming a wrong record fails instead of
  // passing quietly.
  Note fetched(const std::string& id) { return context.fetch<Note>(FetchDescriptor<Note>(Property("id") == id)).at(0); }

  // The kept counts must be what a full grouped count over the records says.
  void expectTallyMatchesRecords(const std::string& step) {
    SCOPED_TRACE(step);
    const auto kept = GroupTally::counts<Note>(context, {"done", "rank"});
    const auto counted = context.fetchGroupCounts<Note>(FetchDescriptor<Note>(), {"done", "rank"});
    ASSERT_EQ(kept.size(), counted.size());
    // Compared by position, so the kept counts must also come in the order of the full count. The
    // sizes are asserted first because both lists are indexed.
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].values, counted[i].values);
      EXPECT_EQ(kept[i].count, counted[i].count);
    }
  }
};

}  // namespace

// Each row changes the store one way after the tally exists (and once before it is first read)
// and checks the tally against the records.
TEST(GroupTally, FollowsEveryKindOfWrite) {
  struct Row {
    const char* name;
    std::function<void(TallyFixture&)> change;
  };
  const std::vector<Row> rows{
      {"insert", [](TallyFixture& f) { f.stored("new", 7); }},
      {"insert under a stored id takes that record over",
       [](TallyFixture& f) {
         // The stored note has rank 2. The tally must drop that count as well as add one for rank
         // 9, or it would count four records where there are three.
         auto again = note("a", "again", 9);
         f.context.insert(again);
       }},
      {"change of a counted property",
       [](TallyFixture& f) {
         // Moves b from false and 2 to true and 1, the group of c: the counts 2 and 1 become 1 and
         // 2.
         auto n = f.fetched("b");
         n.rank = 1;
         n.done = true;
         f.context.change(n);
       }},
      {"change of another property only",
       [](TallyFixture& f) {
         // The title is in no group, so no count may move.
         auto n = f.fetched("b");
         n.title = "renamed";
         f.context.change(n);
       }},
      {"captured change of one counted property and one other",
       [](TallyFixture& f) {
         // With a capture open, c moves from rank 1 to rank 2 while its title changes too. Then a
         // is written back as it was, which must count for nothing.
         const auto op = OperationToken::make();
         f.context.beginCapture(op);
         ModelContext::OperationScope scope(f.context, op);
         auto n = f.fetched("c");
         n.rank = 2;
         n.title = "moved";
         f.context.change(n);
         auto unchanged = f.fetched("a");
         f.context.change(unchanged);
       }},
      {"delete, emptying a group", [](TallyFixture& f) { f.context.remove(f.fetched("c")); }},
      {"a group emptied, then filled again",
       [](TallyFixture& f) {
         f.context.remove(f.fetched("c"));
         // Read while the group is empty. The full count has no such group, so a kept count that
         // fell to 0 must not be returned.
         f.expectTallyMatchesRecords("emptied");
         f.stored("again", 1, true);
       }},
      {"delete by predicate", [](TallyFixture& f) { f.context.removeAll<Note>(Property("rank") == 2); }},
      {"rollback of pending changes",
       [](TallyFixture& f) {
         // An insert and a deletion made after the save; both must leave the counts again when
         // they are rolled back.
         f.stored("pending", 5);
         f.context.remove(f.fetched("a"));
         f.context.rollback();
       }},
      {"saved, then more pending",
       [](TallyFixture& f) {
         // One note of rank 3 is saved and one pending, and the group must count both.
         f.stored("saved", 3);
         f.context.save();
         f.stored("later", 3);
       }},
      {"an operation rolled back alone",
       [](TallyFixture& f) {
         const auto op = OperationToken::make();
         f.context.save();
         f.stored("outside", 4);
         f.context.beginCapture(op);
         {
           ModelContext::OperationScope scope(f.context, op);
           f.stored("inside", 4);
           auto n = f.fetched("b");
           n.rank = 8;
           f.context.change(n);
         }
         // The group of rank 4 goes from 2 to 1, since outside was not captured, and b returns
         // from rank 8 to 2.
         f.context.rollbackOperation(op);
       }},
      {"undo and redo of a step",
       [](TallyFixture& f) {
         f.context.save();
         const auto op = OperationToken::make();
         f.context.beginCapture(op);
         {
           ModelContext::OperationScope scope(f.context, op);
           f.stored("step", 6, true);
           f.context.remove(f.fetched("a"));
         }
         const auto changes = f.context.endCapture(op);
         // Undoing removes the group of step and brings a back, so rank 2 counts 2 again;
         // reapplying takes it to 1.
         f.context.revert(changes);
         f.expectTallyMatchesRecords("undone");
         f.context.reapply(changes);
       }},
  };
  // Read before, the tally exists and has to follow the write. Read only after, it has to be made
  // from records already written. Each row must hold both ways.
  for (const bool readFirst : {true, false}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (readFirst ? ", tally read before" : ", tally first read after"));
      TallyFixture f;
      // Two groups by done and rank: a and b share false and 2, while c is alone with true and 1.
      // Removing c therefore empties a group and removing a does not.
      f.stored("a", 2);
      f.stored("b", 2);
      f.stored("c", 1, true);
      f.context.save();
      if (readFirst) f.expectTallyMatchesRecords("before");
      row.change(f);
      f.expectTallyMatchesRecords("after");
    }
  }
}

// A tally first made inside a transaction that is then rolled back disappears with it; the next
// read makes it again instead of failing or reading stale counts.
TEST(GroupTally, ComesBackAfterTheTransactionThatMadeItRollsBack) {
  TallyFixture f;
  f.stored("a", 1);
  f.context.save();
  f.stored("b", 1);
  f.expectTallyMatchesRecords("made inside the transaction");
  f.context.rollback();
  f.expectTallyMatchesRecords("after the rollback");
  f.stored("c", 2);
  f.expectTallyMatchesRecords("written after");

  // The parts made for some reads only (the index on the counts, the stamps) come back too.
  f.context.save();
  f.stored("d", 2);
  // Asks for counts above 1. Rank 2 has c and the pending d and qualifies; rank 1 has just a,
  // since b was rolled back.
  const GroupTally::Selection above{{}, 1};
  EXPECT_EQ(GroupTally::counts<Note>(f.context, {"rank"}, above).size(), 1u);
  const auto pendingStamps = GroupTally::stamps<Note>(f.context, {"rank"});
  f.context.rollback();
  const auto stamps = GroupTally::stamps<Note>(f.context, {"rank"});
  // The stamps seen while d was pending must not fit the tally without it, or a reader that kept
  // them would take its old counts as current.
  EXPECT_NE(stamps, pendingStamps);
  EXPECT_TRUE(GroupTally::counts<Note>(f.context, {"rank"}, above).empty());  // d went with the rollback
  // A bound of 0 lets through each group that has a record, here ranks 1 and 2 with one note each.
  EXPECT_EQ(GroupTally::counts<Note>(f.context, {"rank"}, {{}, 0}).size(), 2u);
  f.stored("e", 2);
  // After coming back the stamps must also keep working, so a write moves the count stamp again.
  EXPECT_NE(GroupTally::stamps<Note>(f.context, {"rank"}).counts, stamps.counts);
  f.expectTallyMatchesRecords("written after the parts came back");
}

TEST(GroupTally, RefusesPropertiesItCannotKeep) {
  // No record is stored, so a refusal can depend only on the properties asked for.
  TallyFixture f;
  // In turn: no property, one that Note does not have, an optional, and two that hold lists.
  const std::vector<std::vector<std::string_view>> refused{{}, {"missing"}, {"due"}, {"tags"}, {"flags"}};
  for (const auto& groupBy : refused) {
    SCOPED_TRACE(groupBy.empty() ? "none" : std::string(groupBy.front()));
    try {
      GroupTally::counts<Note>(f.context, groupBy);
      ADD_FAILURE() << "no error";
    } catch (const PersistenceError& error) {
      EXPECT_EQ(error.kind(), PersistenceError::Kind::invalidRequest);
    }
  }
}

// A selection returns exactly the groups of the whole tally that it names, in the tally's order.
TEST(GroupTally, SelectionReturnsTheGroupsItNames) {
  struct Row {
    const char* name;
    GroupTally::Selection selection;
    std::function<bool(const GroupCount&)> wanted;
  };
  // Group values follow the order of the properties asked for. The loop below asks for rank first,
  // so it is at position 0.
  const auto rank = [](const GroupCount& group) { return std::get<std::int64_t>(group.values.at(0)); };
  // A selection gives values for the first property and a count to exceed, and a group needs to
  // meet just one of them. With value 3 and bound 2, rank 3 comes in by its value and rank 1 by
  // its three notes. With neither given nothing is returned, not everything.
  const std::vector<Row> rows{
      {"first property among values", {{std::int64_t{1}, std::int64_t{3}}, std::nullopt},
       [&](const GroupCount& g) { return rank(g) == 1 || rank(g) == 3; }},
      {"counts above", {{}, 1}, [](const GroupCount& g) { return g.count > 1; }},
      {"either", {{std::int64_t{3}}, 2}, [&](const GroupCount& g) { return rank(g) == 3 || g.count > 2; }},
      {"a value no group has", {{std::int64_t{9}}, std::nullopt}, [](const GroupCount&) { return false; }},
      {"a value whose group emptied", {{std::int64_t{5}}, std::nullopt}, [](const GroupCount&) { return false; }},
      {"many values, one of them emptied",
       {{std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}, std::int64_t{5}, std::int64_t{6},
         std::int64_t{7}, std::int64_t{8}, std::int64_t{9}},
        std::nullopt},
       [](const GroupCount&) { return true; }},
      {"counts above nothing", {{}, 0}, [](const GroupCount&) { return true; }},
      {"nothing asked", {}, [](const GroupCount&) { return false; }},
  };
  TallyFixture f;
  // Ranks 1 to 4 hold 3, 2, 1 and 1 notes. Only rank 2 is done, so each rank makes one group
  // although done is counted too.
  for (const auto& [id, rankValue] : std::vector<std::pair<const char*, int>>{
           {"a", 1}, {"b", 1}, {"c", 1}, {"d", 2}, {"e", 2}, {"f", 3}, {"g", 4}}) {
    f.stored(id, rankValue, rankValue == 2);
  }
  // A group that held a record once and holds none now is no group.
  GroupTally::counts<Note>(f.context, {"rank", "done"});
  // The tally was read just before, so it sees rank 5 appear and empty. Made later, it would never
  // have met that group.
  f.stored("h", 5);
  f.context.remove(f.fetched("h"));
  const auto all = GroupTally::counts<Note>(f.context, {"rank", "done"});
  ASSERT_EQ(all.size(), 4u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<GroupCount> expected;
    // The expected groups are filtered from the whole tally and keep its order, so comparing by
    // position checks the order as well.
    std::copy_if(all.begin(), all.end(), std::back_inserter(expected), row.wanted);
    const auto selected = GroupTally::counts<Note>(f.context, {"rank", "done"}, row.selection);
    ASSERT_EQ(selected.size(), expected.size());
    for (std::size_t i = 0; i < selected.size(); ++i) {
      EXPECT_EQ(selected[i].values, expected[i].values);
      EXPECT_EQ(selected[i].count, expected[i].count);
    }
  }
  // A text for the integer rank is refused, while an integer that no group has, such as 9, just
  // selects nothing.
  EXPECT_THROW(GroupTally::counts<Note>(f.context, {"rank"}, {{std::string("text")}, std::nullopt}), PersistenceError);
}

// Each stamp moves exactly when its event happens: a group appears, a group disappears, a count
// changes; a rollback brings them back, and what is written after it never takes a stamp seen
// before.
TEST(GroupTally, StampsMoveWithTheirTally) {
  // The three flags say which stamps the change must move; a stamp whose flag is false must stay
  // as it was.
  struct Row {
    const char* name;
    std::function<void(TallyFixture&)> change;
    bool appeared;
    bool emptied;
    bool counts;
  };
  // Makes the change that gives one note another rank. The inner lambda captures by value because
  // it outlives this call.
  const auto rank = [](const char* id, int value) {
    return [=](TallyFixture& f) {
      auto n = f.fetched(id);
      n.rank = value;
      f.context.change(n);
    };
  };
  const std::vector<Row> rows{
      {"insert into a group", [](TallyFixture& f) { f.stored("new", 2); }, false, false, true},
      {"insert making a group", [](TallyFixture& f) { f.stored("new", 7); }, true, false, true},
      {"change of another property",
       [](TallyFixture& f) {
         auto n = f.fetched("a");
         n.title = "renamed";
         f.context.change(n);
       },
       false, false, false},
      {"move between groups", rank("a", 1), false, false, true},
      {"move emptying a group", rank("c", 2), false, true, true},
      {"move making a group", rank("a", 7), true, false, true},
      {"move making one group and emptying another", rank("c", 7), true, true, true},
      {"delete from a group", [](TallyFixture& f) { f.context.remove(f.fetched("a")); }, false, false, true},
      {"delete emptying a group", [](TallyFixture& f) { f.context.remove(f.fetched("c")); }, false, true, true},
      {"a group emptied, then filled again",
       [](TallyFixture& f) {
         // The groups and counts end as they began, with one note at rank 1, yet all three stamps
         // must move: they tell of what happened, not of a difference between start and end.
         f.context.remove(f.fetched("c"));
         f.stored("again", 1);
       },
       true, true, true},
  };
  // Reading counts first makes the tally before its stamps are asked for. The stamps must behave
  // the same either way.
  for (const bool countedFirst : {false, true}) {
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (countedFirst ? ", counts read before the stamps" : ""));
    TallyFixture f;
    // Rank 2 holds two notes and rank 1 just c. Moving a to 7 makes a group and empties none;
    // moving c to 7 does both.
    f.stored("a", 2);
    f.stored("b", 2);
    f.stored("c", 1);
    f.context.save();
    if (countedFirst) GroupTally::counts<Note>(f.context, {"rank"});
    const auto before = GroupTally::stamps<Note>(f.context, {"rank"});
    row.change(f);
    const auto after = GroupTally::stamps<Note>(f.context, {"rank"});
    // Comparing with the flag checks both directions, so a stamp that moves without its event
    // fails too.
    EXPECT_EQ(after.appeared != before.appeared, row.appeared);
    EXPECT_EQ(after.emptied != before.emptied, row.emptied);
    EXPECT_EQ(after.counts != before.counts, row.counts);
    f.context.rollback();
    EXPECT_EQ(GroupTally::stamps<Note>(f.context, {"rank"}), before);
    // Makes a group at rank 5, so two stamps move on from the restored ones. They must not reach
    // the values seen before the rollback, or a reader holding those would take this state for the
    // one that was undone. No group empties here, so that stamp is not compared.
    f.stored("other", 5);
    const auto later = GroupTally::stamps<Note>(f.context, {"rank"});
    EXPECT_NE(later.appeared, after.appeared);
    EXPECT_NE(later.counts, after.counts);
    EXPECT_NE(later.counts, before.counts);
  }
  }
}

// Two tallies, on one kind or two, and two stores never share a stamp.
TEST(GroupTally, StampsOfDifferentTalliesDiffer) {
  // Both stores get the same single note, so equal contents must not lead to equal stamps. No
  // Label is stored, so even a tally over nothing needs stamps of its own.
  TallyFixture one;
  TallyFixture two;
  one.stored("a", 1);
  two.stored("a", 1);
  const std::vector<GroupTally::Stamps> seen{GroupTally::stamps<Note>(one.context, {"rank"}),
                                             GroupTally::stamps<Note>(one.context, {"done"}),
                                             GroupTally::stamps<Label>(one.context, {"name"}),
                                             GroupTally::stamps<Note>(two.context, {"rank"})};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Starting after i takes each pair once: six pairs for the four tallies, with all three stamps
    // compared separately.
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      EXPECT_NE(seen[i].appeared, seen[j].appeared) << i << " " << j;
      EXPECT_NE(seen[i].emptied, seen[j].emptied) << i << " " << j;
      EXPECT_NE(seen[i].counts, seen[j].counts) << i << " " << j;
    }
  }
}
