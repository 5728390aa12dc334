#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"

#include <gtest/gtest.h>

#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Tests/Data/ModelActorDatabase/StoreTestSupport.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace {

using Vorna::WorkspaceLimitError;
using Vorna::WorkspaceLimitValidator;

TEST(WorkspaceLimitError, MessagesAreExact) {
  EXPECT_STREQ(WorkspaceLimitError(WorkspaceLimitError::Case::maxTasksPerProjectReached).what(),
               "Projects can have up to 500 tasks.");
  EXPECT_STREQ(WorkspaceLimitError(WorkspaceLimitError::Case::maxProjectsPerAreaReached).what(),
               "Areas can have up to 50 projects.");
  EXPECT_STREQ(WorkspaceLimitError(WorkspaceLimitError::Case::maxAreasPerUserReached).what(),
               "You can create up to 25 areas.");
}

struct WorkspaceLimitStore : Vorna::Testing::StoreFixture {
  Platform::DependencyValues previous = Platform::DependencyValues::processDefault();
  WorkspaceLimitStore() {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    values.set<Vorna::SwiftDataKey>(db);
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~WorkspaceLimitStore() override { Platform::DependencyValues::setProcessDefault(previous); }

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

  void expectTaskCheck(const ZelCore::TaskDo& task, bool passes) {
    if (passes) {
      EXPECT_NO_THROW(await(WorkspaceLimitValidator::validateTasksPerProject({task})));
    } else {
      EXPECT_THROW(await(WorkspaceLimitValidator::validateTasksPerProject({task})), WorkspaceLimitError);
    }
  }
};

TEST_F(WorkspaceLimitStore, TasksAreCountedFromTheStoreWithoutReadingThemAll) {
  await(db->addSection(ZelCore::ProjectSection("3E95FF", false, "s1", 0, false, "P", "Later")));
  storeTasks("inbox", "inbox", 500, "i");
  storeTasks("Q", "s1", 499, "q");          // counted toward P, the section's project
  storeTasks("completed", "completed", 600, "c");

  expectTaskCheck(Vorna::Testing::makeTask("new", "inbox"), false);
  expectTaskCheck(Vorna::Testing::makeTask("i3", "inbox"), true);        // saved again
  expectTaskCheck(Vorna::Testing::makeTask("new", "P"), true);           // P's 500th
  expectTaskCheck(Vorna::Testing::makeTask("i3", "P"), true);            // moved: inbox 499, P 500
  expectTaskCheck(Vorna::Testing::makeTask("c1", "Q"), true);            // restored into Q
  expectTaskCheck(Vorna::Testing::makeTask("i4", "completed"), true);    // completing lowers only
  ZelCore::TaskDo filed = Vorna::Testing::makeTask("new", "inbox");
  filed.projectID = "Q";
  filed.sectionID = "s1";
  storeTasks("Q", "s1", 1, "more");                                        // P now holds 500
  expectTaskCheck(filed, false);                                           // P's 501st, through s1
  EXPECT_NO_THROW(await(WorkspaceLimitValidator::validateTasksPerProject({})));
}

}  // namespace
