#include "app/Tests/Data/ModelActorDatabase/StoreTestSupport.hpp"

#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Persistence/PersistenceError.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Undo/UndoManager.hpp"

#include <gmock/gmock.h>

#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using Platform::Async;
using Vorna::ModelActorDatabase;
using Vorna::Testing::makeProject;
using Vorna::Testing::makeTask;
using testing::ElementsAre;
using testing::IsEmpty;

// The store with the window's undo manager, and the main window's part: after every undo and redo
// that manager reports, the shared collections are read again.
struct UndoGroupFixture : Vorna::Testing::StoreFixture {
  Platform::NotificationCenter center;
  std::shared_ptr<Platform::UndoManager> undoManager = std::make_shared<Platform::UndoManager>(center);
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  std::vector<Platform::TaskHandle<void>> refreshes;
  std::vector<Platform::NotificationCenter::Observation> observations;

  void SetUp() override {
    await(db->setUndoManager({undoManager}));
    for (const auto name : {Platform::UndoManager::didUndoChangeNotification,
                            Platform::UndoManager::didRedoChangeNotification}) {
      observations.push_back(center.observe(std::string(name), [this](const Platform::Signal&) {
        refreshes.push_back(Platform::spawn(db->refreshSharedStateAfterUndo()));
      }));
    }
  }

  bool undo() {
    const bool done = await(undoManager->undo());
    loop.runUntilIdle();
    return done;
  }
  bool redo() {
    const bool done = await(undoManager->redo());
    loop.runUntilIdle();
    return done;
  }
  std::vector<std::string> sharedTaskIDs() {
    std::vector<std::string> ids;
    for (const auto& task : Platform::Shared(Vorna::SharedKeys::allTasks).value()) ids.push_back(task.id);
    return ids;
  }
  std::vector<std::string> sharedProjectIDs() {
    std::vector<std::string> ids;
    for (const auto& project : Platform::Shared(Vorna::SharedKeys::allProjects).value()) ids.push_back(project.id);
    return ids;
  }
};

// A user step that adds tasks one at a time, waiting on the test clock between them, so that other
// tasks get the store in between.
Async<void> addSlowly(std::shared_ptr<ModelActorDatabase> db, std::shared_ptr<Platform::TestClock> clock,
                      std::vector<std::string> ids) {
  for (const auto& id : ids) {
    auto adding = db->addTask(makeTask(id));
    co_await std::move(adding);
    auto waiting = clock->sleep(1s);
    co_await std::move(waiting);
  }
}

Async<void> addTasksStep(std::shared_ptr<ModelActorDatabase> db, std::shared_ptr<Platform::TestClock> clock,
                         std::vector<std::string> ids) {
  auto step = db->withUndoGroup("Add Task", [=] { return addSlowly(db, clock, ids); });
  co_await std::move(step);
}

TEST_F(UndoGroupFixture, undoAndRedoRestoreTheStoreAndTheSharedCollectionsExactly) {
  await(db->addTask(makeTask("before")));
  await(db->addProject(makeProject("home", 1)));
  const auto completed = Platform::Date(800000000.0);
  auto completeProject = db->withUndoGroup("Complete Project", [db = db, completed]() -> Async<void> {
    auto marking = db->setProjectCompletion("home", true, completed);
    co_await std::move(marking);
    auto completing = db->completeTasks({"before"}, completed);
    co_await std::move(completing);
    auto adding = db->addTask(makeTask("added"));
    co_await std::move(adding);
    auto removing = db->deleteProject("home");
    co_await std::move(removing);
  });
  await(std::move(completeProject));
  EXPECT_FALSE(pending());  // the group saved at its end
  EXPECT_EQ(undoManager->undoActionName(), "Complete Project");
  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"added", "before"}));
  EXPECT_FALSE(await(db->fetchProject("home")).has_value());

  ASSERT_TRUE(undo());
  EXPECT_FALSE(pending());  // the reverted state is saved at once
  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"before"}));
  const auto before = await(db->fetchTask("before"));
  ASSERT_TRUE(before);
  EXPECT_EQ(before->projectID, "inbox");
  EXPECT_FALSE(before->done);
  EXPECT_FALSE(before->completionDate);
  const auto home = await(db->fetchProject("home"));
  ASSERT_TRUE(home);
  EXPECT_FALSE(home->isCompleted);
  EXPECT_THAT(sharedTaskIDs(), ElementsAre("before"));
  EXPECT_THAT(sharedProjectIDs(), ElementsAre("inbox", "completed", "deleted", "home"));
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::allTasks).value().find("before")->projectID, "inbox");

  ASSERT_TRUE(redo());
  EXPECT_FALSE(pending());
  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"added", "before"}));
  EXPECT_EQ(await(db->fetchTask("before"))->projectID, "completed");
  EXPECT_FALSE(await(db->fetchProject("home")).has_value());
  EXPECT_THAT(sharedTaskIDs(), testing::UnorderedElementsAre("before", "added"));
  EXPECT_THAT(sharedProjectIDs(), ElementsAre("inbox", "completed", "deleted"));
}

TEST_F(UndoGroupFixture, groupsOfConcurrentTasksRunOneAfterTheOtherAndUndoSeparately) {
  auto first = Platform::spawn(addTasksStep(db, clock, {"a1", "a2"}));
  auto second = Platform::spawn(addTasksStep(db, clock, {"b1", "b2"}));
  // A change of another task outside any group, made while the first group runs.
  auto outside = Platform::spawn(db->addTask(makeTask("sync")));
  loop.runUntilIdle();
  EXPECT_EQ(undoManager->groupingLevel(), 1);  // the second group waits for the first
  EXPECT_EQ(await(db->undoGroupDepth()), 1);
  for (int i = 0; i < 4; ++i) loop.advance(*clock, 1s);
  ASSERT_TRUE(first.isFinished() && second.isFinished() && outside.isFinished());
  first.resultNow();
  second.resultNow();
  EXPECT_EQ(undoManager->groupingLevel(), 0);
  EXPECT_EQ(await(db->undoGroupDepth()), 0);
  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"a1", "a2", "b1", "b2", "sync"}));

  ASSERT_TRUE(undo());  // the second step only
  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"a1", "a2", "sync"}));
  ASSERT_TRUE(undo());  // then the first; the change made outside the groups stays
  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"sync"}));
  EXPECT_FALSE(undoManager->canUndo());
  ASSERT_TRUE(redo());
  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"a1", "a2", "sync"}));
}

TEST_F(UndoGroupFixture, aFailingGroupRollsBackOnlyItsOwnChangesAndLeavesAnotherTasksPendingChange) {
  await(db->addTask(makeTask("kept")));
  await(db->addTask(makeTask("other")));
  auto failing = Platform::spawn(db->withUndoGroup("Delete Tasks", [db = db, clock = clock]() -> Async<void> {
    auto deleting = db->deleteTask("kept");
    co_await std::move(deleting);
    auto adding = db->addTask(makeTask("half"));  // saved by the add itself
    co_await std::move(adding);
    auto waiting = clock->sleep(1s);
    co_await std::move(waiting);
    throw std::runtime_error("limit reached");
  }));
  loop.runUntilIdle();
  // Meanwhile another task (a sync) leaves a deletion pending, outside any group.
  await(db->deleteTask("other"));
  loop.advance(*clock, 1s);
  ASSERT_TRUE(failing.isFinished());
  EXPECT_THROW(failing.resultNow(), std::runtime_error);

  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"kept"}));  // "other" stays deleted
  EXPECT_FALSE(pending());  // the saved half of the failed step did not stay in the file
  EXPECT_FALSE(undoManager->canUndo());
  EXPECT_EQ(undoManager->groupingLevel(), 0);
  EXPECT_EQ(await(db->undoGroupDepth()), 0);
}

TEST_F(UndoGroupFixture, aGroupOpenedInsideTheOperationJoinsItAndValuesComeBack) {
  auto outer = db->withUndoGroup("Complete Task", [db = db]() -> Async<int> {
    auto inner = db->withUndoGroup("Add Task", [db]() -> Async<int> {
      auto adding = db->addTask(makeTask("nested"));
      co_await std::move(adding);
      co_return 7;
    });
    const int value = co_await std::move(inner);
    auto adding = db->addTask(makeTask("outer"));
    co_await std::move(adding);
    co_return value + 1;
  });
  EXPECT_EQ(await(std::move(outer)), 8);
  EXPECT_EQ(undoManager->undoActionName(), "Complete Task");
  ASSERT_TRUE(undo());
  EXPECT_THAT(storedTaskIDs(), IsEmpty());
  EXPECT_FALSE(undoManager->canUndo());  // one step for both
}

TEST_F(UndoGroupFixture, withoutAnUndoManagerOrWithRegistrationOffTheChangeIsSavedButNoStepRecorded) {
  auto quiet = db->withUndoRegistrationDisabled([db = db] {
    return db->withUndoGroup("Add Task", [db] { return db->addTask(makeTask("quiet")); });
  });
  await(std::move(quiet));
  EXPECT_FALSE(undoManager->canUndo());

  Platform::LogRecorder log;
  await(db->setUndoManager({}));
  EXPECT_THAT(log.entries("ModelActorDatabase"),
              ElementsAre(Platform::LogEntry{Platform::LogLevel::debug, "ModelActorDatabase",
                                             "Stored UndoManager availability: 0"}));
  auto unmanaged = db->withUndoGroup("Delete Task", [db = db] { return db->deleteTask("quiet"); });
  await(std::move(unmanaged));
  EXPECT_FALSE(pending());
  EXPECT_THAT(storedTaskIDs(), IsEmpty());
  EXPECT_FALSE(undoManager->canUndo());
}

TEST_F(UndoGroupFixture, aFailedSaveAtTheEndIsLoggedReportedAndTakenBack) {
  loop.runUntilIdle();
  auto readOnly = std::make_shared<ModelActorDatabase>(Vorna::Testing::memoryContainer(false));
  await(readOnly->setUndoManager({undoManager}));
  await(readOnly->insert(Vorna::SDTaskDo::initFromTaskDo(makeTask("t"))));  // pending, outside a group
  Platform::LogRecorder log;
  auto completing = readOnly->withUndoGroup("Complete Task", [readOnly] {
    return readOnly->completeTasks({"t"}, Platform::Date(800000000.0));
  });
  EXPECT_THROW(await(std::move(completing)), Platform::PersistenceError);
  EXPECT_EQ(await(readOnly->fetchTask("t"))->projectID, "inbox");  // the step's change is gone
  EXPECT_FALSE(undoManager->canUndo());
  EXPECT_EQ(undoManager->groupingLevel(), 0);
  const auto errors = log.entries("ModelActorDatabase");
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front().level, Platform::LogLevel::error);
  EXPECT_THAT(errors.front().message, testing::StartsWith("Failed to save the undo group \"Complete Task\""));
}

TEST_F(UndoGroupFixture, aCancelledGroupClosesItsGroupingAndLetsTheNextOneRun) {
  auto first = Platform::spawn(addTasksStep(db, clock, {"a"}));
  auto waitingGroup = Platform::spawn(addTasksStep(db, clock, {"never"}));
  loop.runUntilIdle();
  waitingGroup.cancel();  // cancelled while it waits for the first group
  loop.advance(*clock, 1s);
  first.resultNow();
  EXPECT_TRUE(waitingGroup.isFinished());
  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"a"}));

  auto cancelled = Platform::spawn(addTasksStep(db, clock, {"b"}));
  loop.runUntilIdle();
  cancelled.cancel();  // cancelled inside its own operation
  loop.runUntilIdle();
  EXPECT_TRUE(cancelled.isFinished());
  EXPECT_EQ(undoManager->groupingLevel(), 0);
  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"a"}));
  auto after = Platform::spawn(addTasksStep(db, clock, {"c"}));
  loop.advance(*clock, 1s);
  after.resultNow();
  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(undoManager->undoActionName(), "Add Task");
}

// A waiting group cancelled in the very turn that hands it the gate: the first group's operation
// posts, as its last act, a main-actor job that cancels the waiting one, so the cancellation
// reaches the waiting group only after the gate was handed to it. It must neither leave a grouping
// open nor write anything, and the next group must be recorded as usual.
TEST_F(UndoGroupFixture, aGroupCancelledAsTheGateIsHandedToItLeavesNoGroupingOpen) {
  auto waitingGroup = std::make_shared<Platform::TaskHandle<void>>();
  auto first = Platform::spawn(db->withUndoGroup("Add Task", [db = db, clock = clock, waitingGroup]() -> Async<void> {
    auto adding = db->addTask(makeTask("first"));
    co_await std::move(adding);
    auto waiting = clock->sleep(1s);
    co_await std::move(waiting);
    Platform::MainActor::post([waitingGroup] { waitingGroup->cancel(); });
  }));
  loop.runUntilIdle();
  *waitingGroup = Platform::spawn(addTasksStep(db, clock, {"never"}));
  loop.runUntilIdle();
  EXPECT_EQ(undoManager->groupingLevel(), 1);  // the second group waits at the gate
  loop.advance(*clock, 1s);
  loop.advance(*clock, 1s);
  first.resultNow();
  ASSERT_TRUE(waitingGroup->isFinished());
  EXPECT_EQ(undoManager->groupingLevel(), 0);
  EXPECT_EQ(await(db->undoGroupDepth()), 0);
  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"first"}));

  auto after = Platform::spawn(addTasksStep(db, clock, {"after"}));
  loop.advance(*clock, 1s);
  after.resultNow();
  EXPECT_EQ(undoManager->groupingLevel(), 0);
  ASSERT_TRUE(undo());  // the last group is a step of its own
  EXPECT_EQ(storedTaskIDs(), (std::vector<std::string>{"first"}));
  ASSERT_TRUE(undo());
  EXPECT_THAT(storedTaskIDs(), IsEmpty());
}

// The refresh on its own: a store whose reads fail leaves the collections as they were.
TEST_F(UndoGroupFixture, theRefreshWritesWhatItCouldReadAndLogsTheFailedRead) {
  Platform::Shared(Vorna::SharedKeys::allTasks).set(Platform::IdentifiedArray<ZelCore::TaskDo>({makeTask("old")}));
  Platform::Shared(Vorna::SharedKeys::allProjects)
      .set(Platform::IdentifiedArray<ZelCore::Project>({makeProject("oldProject")}));
  loop.runUntilIdle();
  const auto schemaWith = [](const Platform::EntitySchema& entity) {
    return Platform::ModelContainer(Platform::Schema{Vorna::SDSchemaV1::versionIdentifier(), {entity}},
                                    Platform::ModelConfiguration::inMemory());
  };
  Platform::LogRecorder log;
  {
    auto projectsOnly = std::make_shared<ModelActorDatabase>(schemaWith(Vorna::SDProject::entitySchema()));
    await(projectsOnly->addProject(makeProject("p")));
    await(projectsOnly->refreshSharedStateAfterUndo());  // tasks cannot be read: nothing is written
  }
  EXPECT_THAT(sharedTaskIDs(), ElementsAre("old"));
  EXPECT_THAT(sharedProjectIDs(), ElementsAre("oldProject"));
  {
    auto tasksOnly = std::make_shared<ModelActorDatabase>(schemaWith(Vorna::SDTaskDo::entitySchema()));
    await(tasksOnly->addTask(makeTask("t", "inbox", 1)));
    await(tasksOnly->addTask(makeTask("u", "inbox", 0)));
    await(tasksOnly->refreshSharedStateAfterUndo());  // tasks written, projects cannot be read
  }
  EXPECT_THAT(sharedTaskIDs(), ElementsAre("t", "u"));  // in fetch order
  EXPECT_THAT(sharedProjectIDs(), ElementsAre("oldProject"));
  const auto entries = log.entries("ModelActorDatabase");
  const auto failures = std::count_if(entries.begin(), entries.end(), [](const Platform::LogEntry& e) {
    return e.level == Platform::LogLevel::error && e.message == "Failed to refresh shared state after undo: <private>";
  });
  EXPECT_EQ(failures, 2);
}

}  // namespace
