/*
 * Runs the task limit check against a real store and compares it with independent expectations.
 * The fixture makes its own database the process-wide default, because one form of the check is
 * handed nothing but the tasks. The other form runs inside a store turn with the stored copy and
 * the database's memo of counts. Every expectation goes through both forms, in alternating order.
 * The second fixture test changes lists and sections step by step and requires the check to agree
 * with a full recount after each change, which would expose a remembered count that had gone
 * stale.
 */
#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/WorkspaceLimitCounts.hpp"
#include "app/Tests/Data/ModelActorDatabase/StoreTestSupport.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace {

using Vorna::WorkspaceLimitError;
using Vorna::WorkspaceLimitValidator;

// The texts spell out the numbers 500, 50 and 25, so a change to a limit has to reach its message
// as well.
TEST(WorkspaceLimitError, MessagesAreExact) {
  EXPECT_STREQ(WorkspaceLimitError(WorkspaceLimitError::Case::maxTasksPerProjectReached).what(),
               "Projects can have up to 500 tasks.");
  EXPECT_STREQ(WorkspaceLimitError(WorkspaceLimitError::Case::maxProjectsPerAreaReached).what(),
               "Areas can have up to 50 projects.");
  EXPECT_STREQ(WorkspaceLimitError(WorkspaceLimitError::Case::maxAreasPerUserReached).what(),
               "You can create up to 25 areas.");
}

struct WorkspaceLimitStore : Vorna::Testing::StoreFixture {
  // Initialised before the constructor body replaces the process default, so the destructor can
  // put the earlier values back and later tests do not run against this fixture's database.
  Platform::DependencyValues previous = Platform::DependencyValues::processDefault();
  WorkspaceLimitStore() {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    values.set<Vorna::SwiftDataKey>(db);
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~WorkspaceLimitStore() override { Platform::DependencyValues::setProcessDefault(previous); }

  // Inserts the records directly in the store's context, which lets a test fill a project up to
  // its limit or beyond it. Ids are the prefix plus a number, so one batch can later be picked out
  // by its prefix.
  void storeTasks(const std::string& projectID, const std::string& sectionID, int count, const std::string& prefix) {
    await(db->run([=](Platform::ModelContext& context) {
      for (int i = 0; i < count; ++i) {
        ZelCore::TaskDo task = Vorna::Testing::makeTask(prefix + std::to_string(i), projectID);
        task.sectionID = sectionID;
        auto record = Vorna::SDTaskDo::initFromTaskDo(task);
        context.insert(record);
      }
      context.save();
    }));
  }

  // The check a save makes: of one task, given the stored copy it read in the same turn.
  bool passesGivenStoredCopy(const ZelCore::TaskDo& task) {
    // The task is copied into the closure, while the memo is taken by reference from the database,
    // so counts remembered in one call are still there in the next.
    return await(db->run([task, &memo = db->workspaceLimitMemo()](Platform::ModelContext& context) {
      const auto records =
          context.fetch(Platform::FetchDescriptor<Vorna::SDTaskDo>(Platform::Property("id") == task.id));
      const auto stored = records.empty() ? std::nullopt : std::optional(records.front().toTaskDo());
      try {
        // A null pointer stands for a task that is not stored yet. Otherwise it points into the
        // local optional, which outlives the call.
        WorkspaceLimitValidator::checkTaskPerProject(context, memo, task, stored ? &*stored : nullptr);
        return true;
      } catch (const WorkspaceLimitError&) {
        // Only the limit error becomes false; any other exception leaves the closure and fails the
        // test.
        return false;
      }
    }));
  }

  // Both forms of the check must give `passes`. They take turns at going first, so each meets
  // the counts both as they are first read after a change and as they are remembered.
  void expectTaskCheck(const ZelCore::TaskDo& task, bool passes) {
    // The counter starts at 0, so the first call begins with the form that takes a list of tasks,
    // the second with the stored copy, and so on.
    const bool storedCopyFirst = checks++ % 2 == 1;
    if (storedCopyFirst) EXPECT_EQ(passesGivenStoredCopy(task), passes) << "given the stored copy";
    if (passes) {
      EXPECT_NO_THROW(await(WorkspaceLimitValidator::validateTasksPerProject({task})));
    } else {
      EXPECT_THROW(await(WorkspaceLimitValidator::validateTasksPerProject({task})), WorkspaceLimitError);
    }
    if (!storedCopyFirst) EXPECT_EQ(passesGivenStoredCopy(task), passes) << "given the stored copy";
  }
  int checks = 0;
};

// At the start inbox holds 500, P holds 499 through section s1, and Q itself holds none even
// though those 499 tasks name it. The 600 completed tasks would be over the limit if they counted.
TEST_F(WorkspaceLimitStore, TasksAreCountedFromTheStoreWithoutReadingThemAll) {
  await(db->addSection(ZelCore::ProjectSection("3E95FF", false, "s1", 0, false, "P", "Later")));
  storeTasks("inbox", "inbox", 500, "i");
  storeTasks("Q", "s1", 499, "q");          // counted toward P, the section's project
  storeTasks("completed", "completed", 600, "c");

  // The checks store nothing, so each one starts from the same counts until storeTasks adds
  // another task below.
  expectTaskCheck(Vorna::Testing::makeTask("new", "inbox"), false);
  expectTaskCheck(Vorna::Testing::makeTask("i3", "inbox"), true);        // saved again
  expectTaskCheck(Vorna::Testing::makeTask("new", "P"), true);           // P's 500th
  expectTaskCheck(Vorna::Testing::makeTask("i3", "P"), true);            // moved: inbox 499, P 500
  expectTaskCheck(Vorna::Testing::makeTask("c1", "Q"), true);            // restored into Q
  expectTaskCheck(Vorna::Testing::makeTask("i4", "completed"), true);    // completing lowers only
  // Names Q but sits in P's section, so P's count has to decide. Q has plenty of room, and looking
  // at the named project alone would let the task through.
  ZelCore::TaskDo filed = Vorna::Testing::makeTask("new", "inbox");
  filed.projectID = "Q";
  filed.sectionID = "s1";
  storeTasks("Q", "s1", 1, "more");                                        // P now holds 500
  expectTaskCheck(filed, false);                                           // P's 501st, through s1
  // An empty list raises no count and must not throw.
  EXPECT_NO_THROW(await(WorkspaceLimitValidator::validateTasksPerProject({})));
}

// The check reads only the counts of the projects a task leaves or joins while every list counts
// toward its own project, and everything once that may not hold. Through every kind of change to
// the lists and sections it answers what counting every stored task and section answers.
TEST_F(WorkspaceLimitStore, AgreesWithCountingEveryStoredTask) {
  using Counts = Vorna::WorkspaceLimitCounts;
  // The section keeps the id s1 whatever its project, so updating it with another project moves it
  // together with the tasks filed under it.
  const auto section = [](const std::string& projectID) {
    return ZelCore::ProjectSection("3E95FF", false, "s1", 0, false, projectID, "Later");
  };
  const auto removeTasks = [this](const std::string& prefix) {
    await(db->run([prefix](Platform::ModelContext& context) {
      for (const auto& record : context.fetch<Vorna::SDTaskDo>()) {
        if (record.id.starts_with(prefix)) context.remove(record);
      }
      context.save();
    }));
  };
  // Gives the expected answer by recounting from the stored records on each call. It uses none of
  // the remembered counts, so a stale one shows up as a disagreement.
  const auto counted = [this](const ZelCore::TaskDo& task) {
    return await(db->run([task, &memo = db->workspaceLimitMemo()](Platform::ModelContext& context) {
      std::vector<Counts::TaskListTally> lists;
      for (const auto& group : context.fetchGroupCounts(Platform::FetchDescriptor<Vorna::SDTaskDo>(),
                                                        {"projectID", "sectionID"})) {
        const auto& projectID = std::get<std::string>(group.values.at(0));
        // Tasks in these two lists count toward no project, so leaving their groups out cannot
        // change the answer.
        if (projectID == "completed" || projectID == "deleted") continue;
        lists.push_back({projectID, std::get<std::string>(group.values.at(1)), static_cast<std::int64_t>(group.count)});
      }
      Counts::SectionProjects sections;
      for (const auto& stored : context.fetch<Vorna::SDProjectSection>()) sections.try_emplace(stored.id, stored.projectID);
      std::unordered_map<std::string, Counts::TaskPlacement> placements;
      // Only the candidate's own placement is needed, because it is the only task given to the
      // count below.
      for (const auto& stored : context.fetch<Vorna::SDTaskDo>()) {
        if (stored.id == task.id) placements.try_emplace(stored.id, Counts::TaskPlacement{stored.projectID, stored.sectionID});
      }
      return Counts::tasksWithinLimit(lists, sections, placements, {task});
    }));
  };
  const auto filed = [](std::string id, std::string projectID, std::string sectionID) {
    auto task = Vorna::Testing::makeTask(std::move(id), std::move(projectID));
    task.sectionID = std::move(sectionID);
    return task;
  };
  const std::vector<ZelCore::TaskDo> candidates = {
      Vorna::Testing::makeTask("new", "Q"), Vorna::Testing::makeTask("new", "P"),
      Vorna::Testing::makeTask("new", "R"), Vorna::Testing::makeTask("p0", "Q"),
      Vorna::Testing::makeTask("q0", "completed"), filed("new", "Q", "s1"), filed("new", "inbox", "s1"),
      Vorna::Testing::makeTask("r0", "P"),                             // a stored task moved into P
      Vorna::Testing::makeTask("q0", "Q"), filed("ps0", "P", "s1")};  // the last two stay in their lists

  // P starts at exactly 500, from 495 tasks in its own list and 5 under s1. Q has room for one, R
  // holds 3, and the 600 completed tasks count nowhere.
  await(db->addSection(section("P")));
  storeTasks("P", "P", 495, "p");
  storeTasks("P", "s1", 5, "ps");
  storeTasks("Q", "Q", 499, "q");
  storeTasks("R", "R", 3, "r");
  storeTasks("completed", "completed", 600, "c");
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The steps build on one another, so their order matters. Moving s1 to R takes its 5 tasks
  // along: P drops to 495 and R rises to 8. Once the section is gone they fall back to P, which is
  // at 500 again, and under the completed list they count nowhere, leaving P at 495. Near the end,
  // 498 more tasks put R at 501, which must close R without affecting candidates for other
  // projects.
  const std::vector<Step> steps = {
      {"as stored", [] {}},
      {"asked again", [] {}},
      {"tasks of another project filed under P's section", [&] { storeTasks("R", "s1", 2, "rs"); }},
      {"those tasks gone again", [&] { removeTasks("rs"); }},
      {"the section moved to R", [&] { await(db->updateSection(section("R"), false)); }},
      {"the section moved back", [&] { await(db->updateSection(section("P"), false)); }},
      {"the section deleted",
       [&] {
         await(db->run([](Platform::ModelContext& context) {
           context.removeAll<Vorna::SDProjectSection>();
           context.save();
         }));
       }},
      {"the section back, under a built-in list", [&] { await(db->addSection(section("completed"))); }},
      {"the section given to P once more", [&] { await(db->updateSection(section("P"), false)); }},
      {"pending tasks rolled back",
       [&] {
         // The record is inserted but not saved. It counts toward P through s1, making 501 while
         // it is pending.
         await(db->run([&](Platform::ModelContext& context) {
           auto record = Vorna::SDTaskDo::initFromTaskDo(filed("pending", "R", "s1"));
           context.insert(record);
         }));
         // Asking while the insertion is pending gives the check a chance to remember counts that
         // include it. After the rollback P is back at 500, and the checks that follow fail if the
         // pending count survived.
         expectTaskCheck(candidates.front(), counted(candidates.front()));
         rollback();
       }},
      {"a list emptied", [&] { removeTasks("r"); }},
      {"the list filled again", [&] { storeTasks("R", "R", 3, "r"); }},
      {"an untouched project past the limit", [&] { storeTasks("R", "R", 498, "rr"); }},
      {"and back within it", [&] { removeTasks("rr"); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    for (const auto& task : candidates) {
      SCOPED_TRACE(task.id + " in " + task.projectID + "/" + task.sectionID);
      // The recount runs first, as an argument, and the check must then match it in both of its
      // forms.
      expectTaskCheck(task, counted(task));
    }
  }
}

}  // namespace
