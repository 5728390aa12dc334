/*
 * Seeds one task per row, reopens it and checks where the stored task and its shared copy end up,
 * and for the completed task also the name of the undo step. All rows carry the same restore
 * target, so the outcome depends on where the task is filed.
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Tests/Data/TaskOperations/TaskStoreTestSupport.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Undo/UndoManager.hpp"

namespace {

using Vorna::Testing::TaskStoreFixture;

struct ReopenTask : TaskStoreFixture {
  // Declared before the undo manager, which is constructed with it.
  Platform::NotificationCenter center;
  std::shared_ptr<Platform::UndoManager> undoManager = std::make_shared<Platform::UndoManager>(center);
  void SetUp() override { await(db->setUndoManager({undoManager})); }
  std::string place(const std::string& id) {
    const auto t = stored(id);
    return t ? t->projectID + "/" + t->sectionID + (t->done ? " done" : "") : "gone";
  }
};

// Taking a task back never completes one: only a task filed in "completed" moves, as one step.
TEST_F(ReopenTask, OnlyACompletedTaskGoesBackToWhereItStood) {
  struct Row {
    const char* name;
    std::string project;
    bool done;
    std::string expected;
    std::string undoName;
  };
  const Row rows[] = {
      {"an open task stays open", "P", false, "P/S", ""},
      {"a completed task goes back", "completed", true, "P/S", "Complete Task"},
      {"a deleted task stays deleted", "deleted", true, "deleted/deleted done", ""},
  };
  seedProject("P");
  seedSection("S", "P");
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string id = "T" + std::to_string(++n);
    auto task = makeTask(id, row.project);
    task.done = row.done;
    task.beforeDoneProjectID = "P";
    task.beforeDoneSectionID = "S";
    if (row.project == "P") task.sectionID = "S";
    seed(task);
    // Drops the steps left by seeding and earlier rows, so a name found afterwards comes from
    // reopenTask.
    undoManager->removeAllActions();
    await(tasks.reopenTask(id));
    EXPECT_EQ(place(id), row.expected);
    // The part before the slash is the project: "P/S" gives "P".
    EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::allTasks).value().find(id)->projectID,
              row.expected.substr(0, row.expected.find('/')));
    // An empty name means that the row makes no claim about undo.
    if (!row.undoName.empty()) {
      EXPECT_EQ(undoManager->undoActionName(), row.undoName);
    }
  }
}

}  // namespace
