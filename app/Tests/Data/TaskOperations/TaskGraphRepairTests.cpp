/*
 * Checks the repairs that bring a task's list, dates, restore target and repeat flag back into
 * agreement. Each repair function takes a task and facts about what is stored, and returns a
 * changed copy, or nothing when the task needs no change. The two "next" functions make one step
 * per call, so the tests feed each result back in until nothing is returned and compare the whole
 * sequence of saves. The reference and inbox repairs are called once per task.
 */
#include "app/Sources/Data/SwiftData/TaskGraphRepair.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Vorna::TaskGraphRepair::inboxSectionRepair;
using Vorna::TaskGraphRepair::nextBuiltInListRepair;
using Vorna::TaskGraphRepair::nextRepeatRuleRepair;
using Vorna::TaskGraphRepair::projectReferenceRepair;
using ZelCore::TaskDo;

// Far from the small dates used in the cases, so a date filled in by a repair can be told from one
// the task already had.
const Platform::Date repairTime{800'000'000};

TaskDo taskIn(std::string projectID, std::string sectionID) {
  TaskDo t;
  t.id = "T";
  t.projectID = std::move(projectID);
  t.sectionID = std::move(sectionID);
  return t;
}

// The sequence of saves the built-in list and repeat-rule stages make for one task.
std::vector<TaskDo> builtInSaves(TaskDo t, const std::set<std::string>& projects) {
  // Stands in for the lookup of stored projects; the repair learns about them only through this
  // function.
  const auto names = [&](const std::string& id) { return projects.contains(id); };
  std::vector<TaskDo> saves;
  // Each step starts from the previous result, so a later save carries the earlier changes too.
  while (auto next = nextBuiltInListRepair(t, names, repairTime)) {
    t = *next;
    saves.push_back(t);
    // A repair that never settles ends here with 11 saves and fails the comparison instead of
    // hanging the test.
    if (saves.size() > 10) break;
  }
  return saves;
}

// The three built-in lists and one ordinary project count as stored; "gone" and the empty id do
// not.
const std::set<std::string> snapshot{"inbox", "completed", "deleted", "P"};

// The order is completion date, then deletion date, then restore target, each in a save of its
// own. The checks on the first two saves also confirm that later repairs have not happened yet.
TEST(BuiltInListRepair, CompletedTaskIsSavedOncePerRepairInOrder) {
  // Done, in "completed", no completion date, a deletion date, restore target "completed".
  auto t = taskIn("completed", "completed");
  t.done = true;
  t.deletionDate = Platform::Date{5};
  t.beforeDoneProjectID = "completed";
  t.beforeDoneSectionID = "completed";
  const auto saves = builtInSaves(t, snapshot);
  ASSERT_EQ(saves.size(), 3u);
  EXPECT_EQ(saves[0].completionDate, repairTime);
  EXPECT_EQ(saves[0].deletionDate, Platform::Date{5});
  EXPECT_FALSE(saves[1].deletionDate);
  EXPECT_EQ(saves[1].beforeDoneProjectID, "completed");
  // The third save carries all three changes.
  EXPECT_EQ(saves[2].completionDate, repairTime);
  EXPECT_FALSE(saves[2].deletionDate);
  EXPECT_EQ(saves[2].beforeDoneProjectID, "inbox");
  EXPECT_EQ(saves[2].beforeDoneSectionID, "inbox");
}

// An empty expected list means that the task is returned unchanged, without a single save.
TEST(BuiltInListRepair, SequencesAsATable) {
  struct Case {
    const char* name;
    TaskDo task;
    std::vector<std::string> expected;  // per save: "projectID/sectionID/beforeDoneProjectID/beforeDoneSectionID"
  };
  // Dates 1 and 2 mark completion and deletion, so a kept date is recognisable after the repair.
  const auto make = [](std::string project, std::string section, bool done, bool hasCompletion, bool hasDeletion,
                       std::string before, std::string beforeSection = "S") {
    auto t = taskIn(std::move(project), std::move(section));
    t.done = done;
    if (hasCompletion) t.completionDate = Platform::Date{1};
    if (hasDeletion) t.deletionDate = Platform::Date{2};
    t.beforeDoneProjectID = std::move(before);
    t.beforeDoneSectionID = std::move(beforeSection);
    return t;
  };
  // A list may not be its own restore target: "completed" is replaced by the inbox within
  // completed, and "deleted" within deleted, while each accepts the other. A task not done in
  // completed moves to inbox/inbox and stops there, keeping its deletion date and its target
  // "gone", since tasks outside completed and deleted are left alone. Only the target project is
  // looked up, so "P" with "goneSection" stays.
  const std::vector<Case> cases{
      {"wrong section first, then the rest", make("completed", "X", true, true, false, "P"), {"completed/completed/P/S"}},
      {"not done in completed: inbox, nothing else", make("completed", "completed", false, false, true, "gone"),
       {"inbox/inbox/gone/S"}},
      {"restore target inbox is kept", make("completed", "completed", true, true, false, "inbox"), {}},
      {"restore target deleted is kept in completed", make("completed", "completed", true, true, false, "deleted"), {}},
      {"restore target no longer stored", make("completed", "completed", true, true, false, "gone"),
       {"completed/completed/inbox/inbox"}},
      {"empty restore target", make("completed", "completed", true, true, false, ""), {"completed/completed/inbox/inbox"}},
      {"existing target keeps a missing section", make("completed", "completed", true, true, false, "P", "goneSection"), {}},
      {"deleted without a deletion date", make("deleted", "deleted", true, true, false, "P"), {"deleted/deleted/P/S"}},
      {"deleted keeps completed and inbox targets", make("deleted", "deleted", false, false, true, "completed"), {}},
      {"deleted's own list as target", make("deleted", "deleted", false, false, true, "deleted"),
       {"deleted/deleted/inbox/inbox"}},
      {"inbox task untouched", make("inbox", "X", false, false, false, "gone"), {}},
      {"project task untouched", make("P", "S", true, false, true, ""), {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& save : builtInSaves(c.task, snapshot)) {
      // The text leaves out the dates and the done flag, which is why two of the cases are run
      // again below with checks on those fields.
      got.push_back(save.projectID + "/" + save.sectionID + "/" + save.beforeDoneProjectID + "/" +
                    save.beforeDoneSectionID);
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
  // A done deleted task without a deletion date gets exactly that date; done and completion stay.
  const auto saves = builtInSaves(make("deleted", "deleted", true, true, false, "P"), snapshot);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].deletionDate, repairTime);
  EXPECT_TRUE(saves[0].done);
  EXPECT_EQ(saves[0].completionDate, Platform::Date{1});
  // Not done in completed: dates and restore target keep their values.
  const auto toInbox = builtInSaves(make("completed", "completed", false, true, true, "gone"), snapshot);
  ASSERT_EQ(toInbox.size(), 1u);
  EXPECT_EQ(toInbox[0].completionDate, Platform::Date{1});
  EXPECT_EQ(toInbox[0].deletionDate, Platform::Date{2});
}

// A repeat rule excludes a start and an end date, and the flag has to agree with it. Without a
// rule the dates are left alone and only a flag that is true gets cleared.
TEST(RepeatRuleRepair, SequencesAsATable) {
  struct Case {
    const char* name;
    bool rule;
    bool start;
    bool end;
    // Absent and false are different states: with a rule, false becomes true but absent stays
    // absent.
    std::optional<bool> isRepeating;
    // Set when a rule is stored but could not be read. The task then looks as if it had no rule,
    // and clearing its flag would lose the sign that it repeats.
    bool unreadable;
    std::vector<std::string> expected;  // what each save changed
  };
  const std::vector<Case> cases{
      {"rule with start, end, flag false: three saves", true, true, true, false, false,
       {"start cleared", "end cleared", "flag true"}},
      {"rule with flag absent keeps it absent", true, false, false, std::nullopt, false, {}},
      {"no rule, flag true: cleared", false, false, false, true, false, {"flag false"}},
      {"no rule, flag absent or false: untouched", false, true, true, std::nullopt, false, {}},
      {"no rule keeps its dates", false, true, true, false, false, {}},
      {"unreadable stored rule keeps the flag", false, false, false, true, true, {}},
  };
  for (const auto& c : cases) {
    auto t = taskIn("P", "P");
    if (c.rule) t.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1);
    if (c.start) t.startDate = Platform::Date{10};
    if (c.end) t.endDate = Platform::Date{20};
    t.isRepeating = c.isRepeating;
    std::vector<std::string> got;
    // The new copy is compared with the task before it replaces it, so each entry names a change
    // made by that step alone.
    while (auto next = nextRepeatRuleRepair(t, c.unreadable)) {
      if (t.startDate && !next->startDate) got.push_back("start cleared");
      if (t.endDate && !next->endDate) got.push_back("end cleared");
      if (t.isRepeating != next->isRepeating) got.push_back(*next->isRepeating ? "flag true" : "flag false");
      t = *next;
      // The longest expected sequence has three changes, so a sixth means that the repair does not
      // settle.
      if (got.size() > 5) break;
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// A missing project outweighs the section: even with a stored section the task goes to
// inbox/inbox. If the project exists but its section does not, the task stays in the project and
// moves to its own list, P/P.
TEST(ProjectReferenceRepair, AtMostOneRepairAsATable) {
  struct Case {
    const char* name;
    // A section id equal to the project id "P" means the project's own list, which needs no stored
    // section.
    std::string section;
    bool sectionStored;
    bool projectStored;
    std::optional<std::string> expected;  // "projectID/sectionID" after the repair
  };
  const std::vector<Case> cases{
      {"stored section", "S", true, true, std::nullopt},
      {"project's own list", "P", false, true, std::nullopt},
      {"missing section: own list", "S", false, true, "P/P"},
      {"missing project, stored section", "S", true, false, "inbox/inbox"},
      {"missing project, missing section", "S", false, false, "inbox/inbox"},
      {"missing project, own list", "P", false, false, "inbox/inbox"},
  };
  for (const auto& c : cases) {
    const auto repaired = projectReferenceRepair(taskIn("P", c.section), c.sectionStored, c.projectStored);
    std::optional<std::string> got;
    if (repaired) got = repaired->projectID + "/" + repaired->sectionID;
    EXPECT_EQ(got, c.expected) << c.name;
  }
  // A task in the inbox is left alone here even when both lookups fail; its section is the concern
  // of inboxSectionRepair.
  EXPECT_FALSE(projectReferenceRepair(taskIn("inbox", "gone"), false, false));
}

// The inbox's own list needs no stored section. Any other section is kept if it is stored, even
// one belonging to another project, because the function is told only whether it exists.
TEST(InboxSectionRepair, OnlyAMissingSectionIsRepaired) {
  EXPECT_FALSE(inboxSectionRepair(taskIn("inbox", "inbox"), false));
  EXPECT_FALSE(inboxSectionRepair(taskIn("inbox", "S-of-another-project"), true));
  // Ids are matched exactly, so "Inbox" counts as a missing section just like the empty id, and so
  // does the name of another built-in list.
  for (const std::string section : {"", "gone", "completed", "Inbox"}) {
    const auto repaired = inboxSectionRepair(taskIn("inbox", section), false);
    ASSERT_TRUE(repaired) << section;
    EXPECT_EQ(repaired->sectionID, "inbox");
    EXPECT_EQ(repaired->projectID, "inbox");
  }
}

}  // namespace
