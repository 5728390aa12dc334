/*
 * Checks the rules that number, complete, restore, move, delete and renumber tasks as plain
 * functions, with no store behind them. What a store would have to look up, such as whether a
 * section still exists, is passed in as an ordinary argument, so the tables can list such answers
 * beside the tasks. Tasks come from task(), which gives them a restore target equal to their
 * place, and most results are compared through the string place() makes of both.
 */
#include "app/Sources/Data/SwiftData/TaskListRules.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

namespace Rules = Vorna::TaskListRules;
using ZelCore::TaskDo;

// The id comes from the index alone, so two tasks of one index also share an id, whatever their
// lists.
TaskDo task(std::string projectID, std::string sectionID, std::int64_t index = 0) {
  TaskDo t;
  t.id = "T" + std::to_string(index);
  t.projectID = std::move(projectID);
  t.sectionID = std::move(sectionID);
  t.beforeDoneProjectID = t.projectID;
  t.beforeDoneSectionID = t.sectionID;
  t.index = index;
  return t;
}

// Joins where the task is with where a restore would take it, so a wrong id in either half fails
// the same comparison.
std::string place(const TaskDo& t) {
  return t.projectID + "/" + t.sectionID + " before " + t.beforeDoneProjectID + "/" + t.beforeDoneSectionID;
}

TEST(TaskListRules, NextIndexAndNewTask) {
  EXPECT_EQ(Rules::nextIndex({}), 0);
  // The greatest index counts, not the last in the list: 5000 + 1024 = 6024. A negative one is not
  // raised to 0 first: -3000 + 1024 = -1976.
  EXPECT_EQ(Rules::nextIndex({task("P", "P", 5000), task("P", "P", 12)}), 6024);
  EXPECT_EQ(Rules::nextIndex({task("P", "P", -3000)}), -1976);

  const auto made = Rules::makeNewTask("N", "completed", "completed", 2048, Platform::Date{7});
  EXPECT_EQ(place(made), "completed/completed before completed/completed");
  EXPECT_EQ(made.index, 2048);
  EXPECT_EQ(made.creationDate, Platform::Date{7});
  EXPECT_FALSE(made.done);
  EXPECT_FALSE(made.completionDate);
  EXPECT_FALSE(made.updatedAt);
  EXPECT_EQ(made.coins, 1);
  EXPECT_EQ(made.priority, 1);
  EXPECT_EQ(made.isRepeating, false);
  EXPECT_TRUE(made.hadChanges);
}

TEST(TaskListRules, CompletionBranchesAsATable) {
  const Platform::Date now{100};
  struct Case {
    const char* name;
    TaskDo task;
    std::optional<std::string> storedSection;  // the store's answer when a lookup is needed
    bool done;
    std::string expected;
  };
  // The old completion date, 50, differs from now, 100, so a rule that kept it instead of stamping
  // the task again would be caught.
  auto done = [](TaskDo t, std::string beforeProject, std::string beforeSection) {
    t.done = true;
    t.completionDate = Platform::Date{50};
    t.beforeDoneProjectID = std::move(beforeProject);
    t.beforeDoneSectionID = std::move(beforeSection);
    return t;
  };
  // The done flag alone does not pick the branch: a done task still filed in P is completed again,
  // and P/P replaces x/y as its restore target. A restore leaves that target as it was, so with
  // section S gone the task lands in P/P but still reads "before P/S".
  const std::vector<Case> cases{
      {"inbox task completes", task("inbox", "inbox"), {}, true, "completed/completed before inbox/inbox"},
      {"section task completes", task("P", "S"), {}, true, "completed/completed before P/S"},
      {"done task in a project completes again", done(task("P", "P"), "x", "y"), {}, true,
       "completed/completed before P/P"},
      {"restored to its stored section", done(task("completed", "completed"), "P", "S"), "S", false, "P/S before P/S"},
      {"section gone: project's own list", done(task("completed", "completed"), "P", "S"), std::nullopt, false,
       "P/P before P/S"},
      {"restored to inbox", done(task("completed", "completed"), "inbox", "inbox"), {}, false,
       "inbox/inbox before inbox/inbox"},
      {"restore target deleted", done(task("completed", "completed"), "x", "deleted"), {}, false,
       "deleted/deleted before x/deleted"},
      {"restore target completed stays", done(task("completed", "completed"), "x", "completed"), {}, false,
       "completed/completed before x/completed"},
      {"deleted, not done: toggled on", task("deleted", "deleted"), {}, true, "deleted/deleted before deleted/deleted"},
      {"deleted, done: toggled off", done(task("deleted", "deleted"), "P", "P"), {}, false,
       "deleted/deleted before P/P"},
  };
  for (const auto& c : cases) {
    TaskDo result;
    switch (Rules::completionBranch(c.task)) {
      case Rules::CompletionBranch::toggleInDeleted:
        result = Rules::toggledInDeleted(c.task, now);
        break;
      case Rules::CompletionBranch::uncomplete:
        result = Rules::restored(c.task, c.storedSection);
        break;
      case Rules::CompletionBranch::complete:
        result = Rules::completed(c.task, now);
        break;
    }
    EXPECT_EQ(place(result), c.expected) << c.name;
    EXPECT_EQ(result.done, c.done) << c.name;
    EXPECT_EQ(result.completionDate, c.done ? std::optional(now) : std::nullopt) << c.name;
  }
  // Restoring to the inbox needs no lookup. "Inbox" differs by its capital, so it counts as a
  // section id that may be gone.
  EXPECT_FALSE(Rules::restoreNeedsSectionLookup(done(task("completed", "completed"), "inbox", "inbox")));
  EXPECT_TRUE(Rules::restoreNeedsSectionLookup(done(task("completed", "completed"), "P", "Inbox")));
  EXPECT_EQ(Rules::adjustedCompletedCount(std::nullopt, true), 1);
  EXPECT_EQ(Rules::adjustedCompletedCount(5, false), 4);
}

TEST(TaskListRules, MoveTargetsAsATable) {
  // sectionProject is the project owning a section with the target's id, empty when there is none;
  // projectStored tells whether the target is a stored project. An empty expected means the move
  // is refused.
  struct Case {
    const char* name;
    std::string target;
    std::optional<std::string> sectionProject;
    bool projectStored;
    std::optional<std::string> expected;
    bool hadChanges;
  };
  const std::vector<Case> cases{
      {"built-in list", "completed", {}, false, "completed/completed before completed/completed", true},
      {"section of P", "S", "P", true, "P/S before P/S", false},
      {"project outside sections", "Q", {}, true, "Q/Q before Q/Q", false},
      {"nothing stored", "gone", {}, false, std::nullopt, false},
      {"Inbox is not the inbox", "Inbox", {}, false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto t = task("A", "A", 7);
    // Cleared first so that a true afterwards can come from the move alone, which sets it here for
    // the built-in list.
    t.hadChanges = false;
    const auto moved = Rules::moved(t, c.target, c.sectionProject, c.projectStored);
    // Has to stop the test on a mismatch, because going on could dereference an empty expected.
    ASSERT_EQ(moved.has_value(), c.expected.has_value()) << c.name;
    if (!moved) continue;
    EXPECT_EQ(place(*moved), *c.expected) << c.name;
    EXPECT_EQ(moved->hadChanges, c.hadChanges) << c.name;
    EXPECT_EQ(moved->index, 7) << c.name;
    EXPECT_FALSE(moved->done) << c.name;
  }
}

TEST(TaskListRules, SoftDeleteAndBlankTasks) {
  auto t = task("P", "S", 3);
  t.done = true;
  t.hadChanges = false;
  const auto deleted = Rules::softDeleted(t, Platform::Date{9});
  EXPECT_EQ(place(deleted), "deleted/deleted before P/S");
  EXPECT_EQ(deleted.deletionDate, Platform::Date{9});
  EXPECT_TRUE(deleted.hadChanges);
  EXPECT_EQ(deleted.index, 3);
  EXPECT_TRUE(deleted.done);

  EXPECT_TRUE(Rules::isBlank(task("P", "S")));
  // One of these fields is enough to keep a task from being blank, even a title of one space or a
  // repeat flag without a rule.
  const std::vector<std::pair<const char*, void (*)(TaskDo&)>> contents{
      {"title of one space", [](TaskDo& x) { x.title = " "; }},
      {"notes", [](TaskDo& x) { x.notes = "n"; }},
      {"deadline", [](TaskDo& x) { x.deadline = Platform::Date{1}; }},
      {"reminder", [](TaskDo& x) { x.reminder = Platform::Date{1}; }},
      {"start date", [](TaskDo& x) { x.startDate = Platform::Date{1}; }},
      {"end date", [](TaskDo& x) { x.endDate = Platform::Date{1}; }},
      {"end of repeat", [](TaskDo& x) { x.endRepeatDate = Platform::Date{1}; }},
      {"repeat rule", [](TaskDo& x) { x.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1); }},
      {"unreadable repeat rule", [](TaskDo& x) { x.isRepeating = true; }},
      {"tag", [](TaskDo& x) { x.tags = {"tag"}; }},
      {"attachment", [](TaskDo& x) { x.attachments.emplace_back(); }},
  };
  for (const auto& [name, fill] : contents) {
    auto withContent = task("P", "S");
    fill(withContent);
    EXPECT_FALSE(Rules::isBlank(withContent)) << name;
  }
}

TEST(TaskListRules, RenumberingAndCrowdedLists) {
  // Positions are multiples of 1024 from 0 in the order given, so 5, 7, 20 become 0, 1024, 2048.
  // Tasks already at their position are left out of the result: of two tasks at 0, the second
  // alone comes back.
  const auto changed = Rules::renumbered({task("P", "P", 5), task("P", "P", 7), task("P", "P", 20)});
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed[0].index, 0);
  EXPECT_EQ(changed[1].index, 1024);
  EXPECT_EQ(changed[2].index, 2048);
  EXPECT_TRUE(Rules::renumbered({task("P", "P", 0), task("P", "P", 1024), task("P", "P", 2048)}).empty());
  const auto equal = Rules::renumbered({task("P", "P", 0), task("P", "P", 0)});
  ASSERT_EQ(equal.size(), 1u);
  EXPECT_EQ(equal[0].index, 1024);

  struct Case {
    std::vector<std::int64_t> indexes;
    bool crowded;
  };
  // The gap between these two does not fit in a signed 64-bit number: a wrapped hi - lo would be
  // -1 and look crowded.
  constexpr auto lo = std::numeric_limits<std::int64_t>::min();
  constexpr auto hi = std::numeric_limits<std::int64_t>::max();
  // With a limit of 2, a gap of 2 is already crowded and one of 3 is not. A single index has no
  // gap.
  const std::vector<Case> cases{{{0, 3, 6}, false}, {{0, 2, 1024}, true}, {{5, 5}, true},
                                {{4}, false},       {{lo, hi}, false},    {{hi - 1, hi}, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(Rules::isCrowded(c.indexes, 2), c.crowded) << c.indexes.size();
  }

  // The completed and deleted lists hold equal indexes yet must not be reported. The inbox tasks
  // come as 2 before 0, so the gap must be found whatever their order.
  std::vector<TaskDo> all{task("A", "A", 0),         task("A", "A", 1),       task("completed", "completed", 0),
                          task("completed", "completed", 0), task("deleted", "deleted", 1), task("deleted", "deleted", 1),
                          task("B", "B", 0),         task("B", "B", 1024),    task("inbox", "inbox", 2),
                          task("inbox", "inbox", 0), task("C", "C", 0)};
  EXPECT_EQ(Rules::crowdedLists(all, 2), (std::vector<std::string>{"A", "inbox"}));
  // The same from each list's indexes alone, unsorted, a shared index twice.
  const Rules::IndexesByList lists{{"A", {1, 0}},          {"B", {1024, 0}}, {"completed", {0, 0}}, {"deleted", {1, 1}},
                                   {"inbox", {2, 0, 1024}}, {"C", {0}},       {"D", {7, 7}},         {"E", {}}};
  // The result keeps the order the lists were given in. D's shared index is a gap of 0; E has no
  // indexes and is passed over.
  EXPECT_EQ(Rules::crowdedLists(lists, 2), (std::vector<std::string>{"A", "inbox", "D"}));
}

}  // namespace
