/*
 * Checks that a ListedTasks made from pointers into an identified array goes on showing the tasks
 * as they were when it was made, and that two lists compare by their tasks and order and not by
 * whose records they hold. Both tests take tasks from collectionOf, pick some of them by place
 * through listOf and run a table of rows over the result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/DayTasks/ListedTasks.hpp"
#include "app/Tests/Today/TodayTestSupport.hpp"

namespace {

using namespace Vorna;
using namespace Vorna::Testing;
using ZelCore::TaskDo;
using Collection = Platform::IdentifiedArray<TaskDo>;

// Forty tasks, large enough to span several of the collection's nodes.
Collection collectionOf(const std::string& prefix) {
  std::vector<TaskDo> tasks;
  for (int i = 0; i < 40; ++i) {
    TaskDo task = makeTask(prefix + std::to_string(i), "inbox", i);
    task.title = "task " + std::to_string(i);
    tasks.push_back(task);
  }
  return Collection(std::move(tasks));
}

// The records at these places of the collection, in the order given.
ListedTasks listOf(const Collection& collection, const std::vector<std::size_t>& places) {
  ListedTasks::Records records;
  // The pointers go into the collection's own storage, which is why listOf takes it by reference
  // and hands the same collection to the list beside them.
  for (const std::size_t place : places) records.push_back(&collection[place]);
  return ListedTasks(collection, std::move(records));
}

// Whatever the collection a list was picked from goes through afterwards, in place or not, the
// list shows the tasks as they were when it was made.
TEST(ListedTasks, AListShowsItsTasksAsTheyWereWhateverItsCollectionDoesAfterwards) {
  struct Row {
    const char* name;
    std::function<void(Collection&)> change;
  };
  const std::vector<Row> rows = {
      {"every task is renamed in place",
       [](Collection& c) {
         for (std::size_t i = 0; i < c.size(); ++i) c.mutableAt(i).title = "renamed";
       }},
      {"the listed tasks are removed", [](Collection& c) { c.removeIf([](const TaskDo& t) { return t.index % 3 == 0; }); }},
      {"a task comes in at the front", [](Collection& c) { c.insert(makeTask("new", "inbox"), 0); }},
      {"the collection is emptied", [](Collection& c) { c.removeAll(); }},
      {"the collection is replaced", [](Collection& c) { c = collectionOf("other-"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Optional and declared outside the block, so that it can be filled inside and read after the
    // collection is destroyed.
    std::optional<ListedTasks> list;
    std::vector<TaskDo> asMade;
    {
      Collection collection = collectionOf("t");
      // Every place is a multiple of three, so the row that removes tasks whose index divides by
      // three hits all the listed ones.
      list = listOf(collection, {0, 3, 9, 21, 39});
      // Holds tasks of its own, taken before the change, so the comparison does not lean on the
      // list's storage.
      asMade = list->elements();
      row.change(collection);
    }  // and the collection is gone
    EXPECT_EQ(list->elements(), asMade);
    EXPECT_EQ(list->ids(), (std::vector<std::string>{"t0", "t3", "t9", "t21", "t39"}));
    // Position 4 counts within the list: the fifth place picked was 39.
    EXPECT_EQ((*list)[4].title, "task 39");
    EXPECT_TRUE(list->contains("t21"));
    // Task t1 was in the collection but was not picked.
    EXPECT_FALSE(list->contains("t1"));
  }
}

TEST(ListedTasks, ListsAreEqualWhenTheyHoldEqualTasksInTheSameOrder) {
  const Collection collection = collectionOf("t");
  const Collection copy(collection.elements());  // equal tasks, records of its own
  // Changed only after it is assigned, so the original must keep the old title at place 9, which
  // the changed row compares.
  Collection changed = collection;
  changed.mutableAt(9).title = "changed";
  struct Row {
    const char* name;
    ListedTasks a;
    ListedTasks b;
    bool equal;
  };
  const std::vector<Row> rows = {
      {"the same records", listOf(collection, {1, 9, 30}), listOf(collection, {1, 9, 30}), true},
      {"equal tasks of two collections", listOf(collection, {1, 9, 30}), listOf(copy, {1, 9, 30}), true},
      {"a task changed since", listOf(collection, {1, 9, 30}), listOf(changed, {1, 9, 30}), false},
      {"another order", listOf(collection, {1, 9, 30}), listOf(collection, {9, 1, 30}), false},
      {"one task fewer", listOf(collection, {1, 9, 30}), listOf(collection, {1, 9}), false},
      {"one task more", listOf(collection, {1, 9}), listOf(collection, {1, 9, 30}), false},
      {"an empty list and none", listOf(collection, {}), ListedTasks(), true},
      {"an empty list and one task", ListedTasks(), listOf(collection, {0}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.a == row.b, row.equal);
    // Asked both ways round, since lists of unequal length could give a different answer depending
    // on which one is walked.
    EXPECT_EQ(row.b == row.a, row.equal);
  }
}

}  // namespace
