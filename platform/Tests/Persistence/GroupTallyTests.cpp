#include "platform/Persistence/GroupTally.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Persistence/PersistenceError.hpp"
#include "platform/Tests/Persistence/PersistenceTestModels.hpp"

using namespace Platform;

namespace {

struct Fixture {
  ModelContainer container{testSchema(), ModelConfiguration::inMemory()};
  ModelContext context{container};

  Note stored(const std::string& id, std::int64_t rank, bool done = false) {
    auto n = note(id, "t", rank);
    n.done = done;
    context.insert(n);
    return n;
  }
  Note fetched(const std::string& id) { return context.fetch<Note>(FetchDescriptor<Note>(Property("id") == id)).at(0); }

  // The kept counts must be what a full grouped count over the records says.
  void expectTallyMatchesRecords(const std::string& step) {
    SCOPED_TRACE(step);
    const auto kept = GroupTally::counts<Note>(context, {"done", "rank"});
    const auto counted = context.fetchGroupCounts<Note>(FetchDescriptor<Note>(), {"done", "rank"});
    ASSERT_EQ(kept.size(), counted.size());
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
    std::function<void(Fixture&)> change;
  };
  const std::vector<Row> rows{
      {"insert", [](Fixture& f) { f.stored("new", 7); }},
      {"insert under a stored id takes that record over",
       [](Fixture& f) {
         auto again = note("a", "again", 9);
         f.context.insert(again);
       }},
      {"change of a counted property",
       [](Fixture& f) {
         auto n = f.fetched("b");
         n.rank = 1;
         n.done = true;
         f.context.change(n);
       }},
      {"change of another property only",
       [](Fixture& f) {
         auto n = f.fetched("b");
         n.title = "renamed";
         f.context.change(n);
       }},
      {"delete, emptying a group", [](Fixture& f) { f.context.remove(f.fetched("c")); }},
      {"delete by predicate", [](Fixture& f) { f.context.removeAll<Note>(Property("rank") == 2); }},
      {"rollback of pending changes",
       [](Fixture& f) {
         f.stored("pending", 5);
         f.context.remove(f.fetched("a"));
         f.context.rollback();
       }},
      {"saved, then more pending",
       [](Fixture& f) {
         f.stored("saved", 3);
         f.context.save();
         f.stored("later", 3);
       }},
      {"an operation rolled back alone",
       [](Fixture& f) {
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
         f.context.rollbackOperation(op);
       }},
      {"undo and redo of a step",
       [](Fixture& f) {
         f.context.save();
         const auto op = OperationToken::make();
         f.context.beginCapture(op);
         {
           ModelContext::OperationScope scope(f.context, op);
           f.stored("step", 6, true);
           f.context.remove(f.fetched("a"));
         }
         const auto changes = f.context.endCapture(op);
         f.context.revert(changes);
         f.expectTallyMatchesRecords("undone");
         f.context.reapply(changes);
       }},
  };
  for (const bool readFirst : {true, false}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (readFirst ? ", tally read before" : ", tally first read after"));
      Fixture f;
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
  Fixture f;
  f.stored("a", 1);
  f.context.save();
  f.stored("b", 1);
  f.expectTallyMatchesRecords("made inside the transaction");
  f.context.rollback();
  f.expectTallyMatchesRecords("after the rollback");
  f.stored("c", 2);
  f.expectTallyMatchesRecords("written after");
}

TEST(GroupTally, RefusesPropertiesItCannotKeep) {
  Fixture f;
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
