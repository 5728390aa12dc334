/*
 * Checks the counting rules behind three limits (25 areas per user, 50 projects per area, 500 open
 * tasks per project) on plain values, with no database. Each test runs through a table of cases
 * and compares the answer with the one the case expects. In the first three, a case pairs what is
 * already stored with what is about to be saved, and the answer says whether the save may go
 * ahead. The last two tests cover the rule that decides which project a task list counts toward,
 * since a section can belong to a different project than its tasks name.
 */
#include "app/Sources/Data/SwiftData/WorkspaceLimitCounts.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Vorna::WorkspaceLimitCounts;
using Tally = WorkspaceLimitCounts::TaskListTally;
using Placement = WorkspaceLimitCounts::TaskPlacement;

// Just the id varies; the other arguments are fixed filler.
ZelCore::Area area(std::string id) {
  return ZelCore::Area("blue", "u1", "folder", std::move(id), 0, true, false, "Area");
}

std::vector<std::string> areaIDs(int count) {
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back("a" + std::to_string(i));
  return ids;
}

TEST(WorkspaceLimitCounts, AreasPerUser) {
  // Holds a0 to a24, which is exactly 25, plus the built-in noArea. One more new id would be the
  // 26th, while a3 or noArea given again adds nothing.
  std::vector<std::string> full = areaIDs(25);
  full.push_back("noArea");
  struct Row {
    const char* name;
    std::vector<std::string> stored;
    std::vector<ZelCore::Area> given;
    bool within;
  };
  // With 24 stored, "new" given twice is one distinct id and reaches 25, which is allowed. n1 and
  // n2 are two distinct ids and would reach 26.
  const std::vector<Row> rows = {
      {"a 26th area", full, {area("new")}, false},
      {"a stored area saved again", full, {area("a3")}, true},
      {"the built-in area", full, {area("noArea")}, true},
      {"the 25th area", areaIDs(24), {area("new")}, true},
      {"one new id given twice counts once", areaIDs(24), {area("new"), area("new")}, true},
      {"two new ids", areaIDs(24), {area("n1"), area("n2")}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WorkspaceLimitCounts::areasWithinLimit(row.stored, row.given), row.within);
  }
}

ZelCore::Project project(std::string id, std::string areaID, bool completed = false, bool base = false) {
  return ZelCore::Project(std::move(areaID), base, "blue", std::nullopt, "u1", "folder", std::move(id), 0,
                          completed, false, "", {}, "Project");
}

std::vector<ZelCore::Project> projectsIn(const std::string& areaID, int count, const std::string& prefix) {
  std::vector<ZelCore::Project> projects;
  for (int i = 0; i < count; ++i) projects.push_back(project(prefix + std::to_string(i), areaID));
  return projects;
}

// The first list is taken by value and extended, so a caller's list such as fullA stays as it was
// and can be joined again in a later row.
std::vector<ZelCore::Project> joined(std::vector<ZelCore::Project> a, const std::vector<ZelCore::Project>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(WorkspaceLimitCounts, ProjectsPerArea) {
  const auto fullA = projectsIn("A", 50, "pa");
  const auto roomyB = projectsIn("B", 49, "pb");
  // Area A holds its 50 open projects, a completed one and the built-in inbox; B holds 49. Any new
  // open project in A must be refused, while B has room for exactly one.
  auto withExtras = joined(fullA, roomyB);
  withExtras.push_back(project("done", "A", true));
  withExtras.push_back(project("inbox", "A"));
  struct Row {
    const char* name;
    std::vector<ZelCore::Project> stored;
    std::vector<ZelCore::Project> given;
    bool within;
  };
  // What matters is whether an area grows past 50, not whether it is already past it. With 51
  // stored in C, saving pc3 again leaves C at 51 and passes, but a new project there would make 52
  // and fails. Moving pb0 into A fails because A would reach 51. When an id is given twice, the
  // later copy decides: "new" in A and then in B counts for B alone, giving 50. Reopening "done"
  // passes even though A is full, because it is already stored in A.
  const std::vector<Row> rows = {
      {"a 51st project", withExtras, {project("new", "A")}, false},
      {"a 50th project", withExtras, {project("new", "B")}, true},
      {"a full area's project saved again", withExtras, {project("pa7", "A")}, true},
      {"moving from a full area into one with room", withExtras, {project("pa0", "B")}, true},
      {"moving into a full area", joined(fullA, projectsIn("B", 50, "pb")), {project("pb0", "A")}, false},
      {"a completed project adds nothing", withExtras, {project("new", "A", true)}, true},
      {"a base project adds nothing", withExtras, {project("new", "A", false, true)}, true},
      {"a built-in id adds nothing", withExtras, {project("completed", "A")}, true},
      {"a stored completed project given back open", withExtras, {project("done", "A")}, true},
      {"the last of one id wins", withExtras, {project("new", "A"), project("new", "B")}, true},
      {"an area over the limit blocks nothing in another", joined(projectsIn("C", 51, "pc"), roomyB),
       {project("pb1", "B"), project("new", "B")}, true},
      {"an area over the limit keeps its projects saveable", projectsIn("C", 51, "pc"), {project("pc3", "C")}, true},
      {"but takes no new one", projectsIn("C", 51, "pc"), {project("new", "C")}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WorkspaceLimitCounts::projectsWithinLimit(row.stored, row.given), row.within);
  }
}

// An empty section puts the task in the project's own list, which is written as a section ID equal
// to the project ID.
ZelCore::TaskDo task(std::string id, std::string projectID, std::string sectionID = {}) {
  ZelCore::TaskDo t;
  t.id = std::move(id);
  t.projectID = projectID;
  t.sectionID = sectionID.empty() ? projectID : sectionID;
  return t;
}

TEST(WorkspaceLimitCounts, OpenTasksPerProject) {
  const WorkspaceLimitCounts::SectionProjects sections = {{"s1", "P"}, {"sq", "Q"}};
  // P: 400 in its own list + 100 in section s1 = 500; Q: 499; inbox 500; a project over the limit in
  // the other check.
  const std::vector<Tally> lists = {{"P", "P", 400}, {"P", "s1", 100}, {"Q", "Q", 499},
                                    {"inbox", "inbox", 500}, {"completed", "completed", 900},
                                    {"deleted", "deleted", 900}};
  // Tells where a given task sits now, so a move can be told from an addition. The id "new" has no
  // entry and therefore counts as an added task.
  const std::unordered_map<std::string, Placement> stored = {
      {"inP", {"P", "P"}}, {"inQ", {"Q", "Q"}}, {"done", {"completed", "completed"}}};
  struct Row {
    const char* name;
    std::vector<Tally> lists;
    std::vector<ZelCore::TaskDo> given;
    bool within;
  };
  // A task joins the project its section belongs to: "new" in Q under s1 lands in P and would make
  // 501. A move takes one from the old project and adds one to the new: inP moved to Q leaves P at
  // 499 and brings Q to 500, while inQ moved to P fails at 501. The completed list counts nowhere,
  // so "done" restored into P is an addition there. As with areas, a project already at 501 still
  // accepts its own tasks again.
  const std::vector<Row> rows = {
      {"a 501st inbox task", lists, {task("new", "inbox")}, false},
      {"a 500th task", lists, {task("new", "Q")}, true},
      {"a 501st task", lists, {task("new", "P")}, false},
      {"a stored task saved again", lists, {task("inP", "P")}, true},
      {"filed under a section of another project", lists, {task("new", "Q", "s1")}, false},
      {"a section of its own project", lists, {task("new", "Q", "sq")}, true},
      {"an unknown section counts toward its project", lists, {task("new", "Q", "gone")}, true},
      {"moving out of a full project", lists, {task("inP", "Q")}, true},
      {"moving into a full project", lists, {task("inQ", "P")}, false},
      {"completing lowers and raises nothing", lists, {task("inP", "completed")}, true},
      {"a task in the completed list counts nowhere", lists, {task("new", "completed")}, true},
      {"restoring a completed task into a full project", lists, {task("done", "P")}, false},
      {"the last of one id wins", lists, {task("new", "P"), task("new", "Q")}, true},
      {"a project over the limit blocks nothing in another", {{"R", "R", 501}, {"Q", "Q", 1}},
       {task("inQ", "Q"), task("new", "Q")}, true},
      {"a project over the limit keeps its tasks saveable", {{"P", "P", 501}}, {task("inP", "P")}, true},
      {"but takes no new one", {{"P", "P", 501}}, {task("new", "P")}, false},
      {"nor one moved in", {{"P", "P", 501}, {"Q", "Q", 1}}, {task("inQ", "P")}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WorkspaceLimitCounts::tasksWithinLimit(row.lists, sections, stored, row.given), row.within);
  }
}

TEST(WorkspaceLimitCounts, EffectiveProject) {
  const WorkspaceLimitCounts::SectionProjects sections = {{"s1", "P"}, {"sx", "completed"}};
  struct Row {
    std::string projectID, sectionID;
    std::optional<std::string> expected;
  };
  // A known section overrides the project the task names, except for inbox, which keeps its tasks
  // whatever the section. The built-in completed and deleted lists give no project, and neither
  // does a section that belongs to one of them. An unknown section falls back to the named
  // project.
  const std::vector<Row> rows = {
      {"Q", "s1", "P"},           {"Q", "Q", "Q"},        {"inbox", "s1", "inbox"},
      {"completed", "s1", std::nullopt}, {"deleted", "deleted", std::nullopt},
      {"Q", "sx", std::nullopt},  {"Q", "unknown", "Q"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.projectID + "/" + row.sectionID);
    EXPECT_EQ(WorkspaceLimitCounts::effectiveProjectID(row.projectID, row.sectionID, sections), row.expected);
  }
  // With no sections known at all, s1 is just another unknown section.
  EXPECT_EQ(WorkspaceLimitCounts::effectiveProjectID("Q", "s1", {}), "Q");
}

// A list passes when its effective project is the one it names. Q under s1 fails because it counts
// toward P, and Q under sx fails because it counts toward none.
TEST(WorkspaceLimitCounts, ListsCountingTowardTheirOwnProject) {
  const WorkspaceLimitCounts::SectionProjects sections = {{"s1", "P"}, {"sx", "completed"}};
  struct Row {
    const char* name;
    Tally list;
    bool own;
  };
  const std::vector<Row> rows = {
      {"a project's own list", {"Q", "Q", 3}, true},
      {"a section of its project", {"P", "s1", 3}, true},
      {"an unknown section", {"Q", "gone", 3}, true},
      {"the inbox under any section", {"inbox", "s1", 3}, true},
      {"a section of another project", {"Q", "s1", 3}, false},
      {"a section of a built-in list", {"Q", "sx", 3}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The R list in front always counts toward itself, so the row's list alone decides the result,
    // and it has to be found in second place.
    EXPECT_EQ(WorkspaceLimitCounts::everyListCountsTowardItsProject({{"R", "R", 1}, row.list}, sections), row.own);
  }
}

}  // namespace
