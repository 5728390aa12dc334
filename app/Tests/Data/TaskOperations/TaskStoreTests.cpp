#include "app/Tests/Data/TaskOperations/TaskStoreTestSupport.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/SwiftDataTaskError.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabaseClient.hpp"
#include "app/Sources/Data/SwiftData/TaskGraphRepair.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Undo/UndoManager.hpp"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Vorna::Testing::TaskStoreFixture;
using ZelCore::TaskDo;

bool logged(const Platform::LogRecorder& recorder, std::string_view text) {
  for (const auto& entry : recorder.entries()) {
    if (entry.message.find(text) != std::string::npos) return true;
  }
  return false;
}

// The plain computation of the integrity pass: each of its stages on the task alone, with the
// store's answers for its section and project.
TaskDo repairedAlone(TaskDo t, const std::set<std::string>& sections, const std::set<std::string>& projects) {
  using namespace Vorna;
  const TaskGraphRepair::NamesProject names = [&](const std::string& id) { return projects.contains(id); };
  const Platform::Date now(700'000'000);
  if (t.projectID == "inbox") {
    if (auto r = TaskGraphRepair::inboxSectionRepair(t, sections.contains(t.sectionID))) t = *r;
  } else if (t.projectID == "completed" || t.projectID == "deleted") {
    while (auto r = TaskGraphRepair::nextBuiltInListRepair(t, names, now)) t = *r;
  } else if (auto r = TaskGraphRepair::projectReferenceRepair(t, sections.contains(t.sectionID),
                                                               projects.contains(t.projectID))) {
    t = *r;
  }
  while (auto r = TaskGraphRepair::nextRepeatRuleRepair(t, false)) t = *r;
  return t;
}

struct TaskStore : TaskStoreFixture {
  std::string place(const std::string& id) {
    const auto t = stored(id);
    return t ? t->projectID + "/" + t->sectionID : "gone";
  }
};

// A built task follows the greatest index of its own section, wherever that task was stored and
// whatever other lists hold.
TEST_F(TaskStore, AddingIntoASectionFollowsItsGreatestIndex) {
  seedProject("P");
  seedSection("S", "P");
  seed(makeTask("late", "P", "S", 7000));
  seed(makeTask("early", "P", "S", 100));
  seed(makeTask("middle", "P", "S", 5000));
  seed(makeTask("elsewhere", "P", "", 90000));  // the project's own list, not the section
  await(tasks.addTaskUndoable("N", std::nullopt, "P", std::string("S"), false));
  ASSERT_TRUE(stored("N"));
  EXPECT_EQ(stored("N")->index, 8024);
  EXPECT_EQ(stored("N")->sectionID, "S");

  await(tasks.addTaskUndoable("E", std::nullopt, "P", std::string("empty"), false));
  ASSERT_TRUE(stored("E"));
  EXPECT_EQ(stored("E")->index, 0);
}

TEST_F(TaskStore, AddingBuildsAfterTheLastTaskSelectsUploadsAndReloadsWidgetsOnlyForABuiltInboxTask) {
  seed(makeTask("A", "inbox", "", 5000));
  await(tasks.addTaskUndoable("N", std::nullopt, "inbox", std::nullopt, true));
  const auto added = stored("N");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->index, 6024);
  EXPECT_TRUE(cached("N"));
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::selectedTask).value(), "N");
  EXPECT_THAT(log->take(), ElementsAre("upload N@none"));
  EXPECT_EQ(widgets->recordedReloads().size(), 3u);

  widgets->clearRecordedReloads();
  await(tasks.addTaskUndoable("G", makeTask("G", "inbox"), "inbox", std::nullopt, false));
  EXPECT_TRUE(widgets->recordedReloads().empty());
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::selectedTask).value(), "N");

  // "Inbox" is not the inbox: it must name a stored project.
  EXPECT_THROW(await(tasks.addTaskUndoable("X", std::nullopt, "Inbox", std::nullopt, true)), Vorna::SwiftDataTaskError);
  EXPECT_FALSE(stored("X"));

  // An id already stored is saved again with a new stamp; nothing is selected.
  log->take();
  await(tasks.addTaskUndoable("G", makeTask("G", "P"), "P", std::nullopt, true));
  EXPECT_EQ(place("G"), "inbox/inbox");
  EXPECT_TRUE(stored("G")->updatedAt);
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::selectedTask).value(), "N");
}

TEST_F(TaskStore, UpdateStampsWritesAndDropsStaleVersions) {
  auto task = makeTask("T");
  task.updatedAt = Platform::Date(100);
  seed(task);
  Platform::LogRecorder recorder;

  auto edited = task;
  edited.title = "older";
  await(tasks.updateTask(edited, Platform::Date(50)));
  EXPECT_EQ(stored("T")->title, "Task T");

  edited.title = "equal";
  edited.hadChanges = true;
  await(tasks.updateTask(edited, Platform::Date(100)));
  EXPECT_EQ(stored("T")->title, "equal");
  EXPECT_TRUE(storedHadChanges("T"));  // marked changed here until the cloud takes this copy
  EXPECT_TRUE(cached("T")->hadChanges);

  // "allTasks" newer than the store: dropped too.
  auto newer = *cached("T");
  newer.updatedAt = Platform::Date(500);
  Platform::Shared(Vorna::SharedKeys::allTasks).upsert(newer);
  edited.title = "behind the cache";
  await(tasks.updateTask(edited, Platform::Date(200)));
  EXPECT_EQ(stored("T")->title, "equal");
  EXPECT_TRUE(logged(recorder, "Ignored stale task update"));
}

// A copy stamped by a computer whose clock runs ahead never makes the user's own edit stale: the
// edit is stamped just after it, at the next microsecond the cloud keeps, stored, published and
// uploaded. A copy one microsecond past a whole second is the stamp of an edit lifted over another
// such copy: a microsecond added to it as a fraction of a second stayed within its microsecond,
// so the cloud held the edit and the copy at one time and each computer kept its own.
TEST_F(TaskStore, AnEditIsNeverDroppedBehindACopyStampedByAClockAhead) {
  struct Case {
    const char* name;
    std::string id;
    bool storedAhead;  // else only "allTasks" holds the copy from ahead
    std::int64_t pastTheSecond;  // microseconds
  };
  const std::vector<Case> cases = {
      {"stored copy ahead", "S", true, 0},
      {"cached copy ahead", "C", false, 0},
      {"stored copy a microsecond past the second", "M", true, 1},
      {"cached copy a microsecond past the second", "N", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& id = c.id;
    auto task = makeTask(id);
    task.updatedAt = at(5);
    seed(task);
    taskCloud->held.insert(id);
    // An hour ahead of this clock.
    const auto ahead = Platform::Date::fromMicrosecondsSince1970(
        Platform::Date(startSeconds + 3600).microsecondsSince1970() + c.pastTheSecond);
    auto remote = *cached(id);
    remote.updatedAt = ahead;
    if (c.storedAhead) await(tasks.applyRemoteTask(remote));
    Platform::Shared(Vorna::SharedKeys::allTasks).upsert(remote);
    log->take();

    auto edited = remote;
    edited.title = "edited here";
    await(tasks.updateTask(edited, Platform::Dependency<Platform::DateKey>{}()()));
    ASSERT_TRUE(stored(id));
    EXPECT_EQ(stored(id)->title, "edited here");
    EXPECT_EQ(cached(id)->title, "edited here");
    EXPECT_EQ(stored(id)->updatedAt->microsecondsSince1970(), ahead.microsecondsSince1970() + 1);
    EXPECT_THAT(log->take(), testing::Contains("upload " + id + "@" + Vorna::Testing::stamp(stored(id)->updatedAt)));
  }
}

TEST_F(TaskStore, ConcurrentUpdatesNeverLetTheOlderVersionOverwriteTheNewer) {
  for (const bool newerFirst : {true, false}) {
    const std::string id = newerFirst ? "A" : "B";
    seed(makeTask(id));
    auto older = makeTask(id);
    older.title = "older";
    auto newer = makeTask(id);
    newer.title = "newer";
    std::vector<Platform::TaskHandle<void>> running;
    if (newerFirst) running.push_back(Platform::spawn(tasks.updateTask(newer, Platform::Date(20))));
    running.push_back(Platform::spawn(tasks.updateTask(older, Platform::Date(10))));
    if (!newerFirst) running.push_back(Platform::spawn(tasks.updateTask(newer, Platform::Date(20))));
    loop.runUntilIdle();
    for (auto& handle : running) ASSERT_TRUE(handle.isFinished());
    EXPECT_EQ(stored(id)->title, "newer") << newerFirst;
    EXPECT_EQ(cached(id)->title, "newer") << newerFirst;
  }
}

TEST_F(TaskStore, CompletingBranchesThroughTheStore) {
  seedProject("P");
  seedSection("S", "P");
  seed(makeTask("inboxTask"));
  seed(makeTask("sectionTask", "P", "S"));
  auto goneSection = makeTask("goneSection", "completed");
  goneSection.done = true;
  goneSection.beforeDoneProjectID = "P";
  goneSection.beforeDoneSectionID = "gone";
  seed(goneSection);
  seed(makeTask("deletedTask", "deleted"));

  await(tasks.setCompletion("inboxTask"));
  const auto completed = stored("inboxTask");
  EXPECT_EQ(place("inboxTask"), "completed/completed");
  EXPECT_EQ(completed->beforeDoneProjectID, "inbox");
  EXPECT_TRUE(completed->done);
  // The analytics event goes before the save; the stamped copy is uploaded once, unconditionally.
  const auto calls = log->take();
  const auto stampText = Vorna::Testing::stamp(completed->updatedAt);
  EXPECT_THAT(calls, ElementsAre("uploadUser 1", "track Task Completed", "upload inboxTask@" + stampText));

  await(tasks.setCompletion("inboxTask"));
  EXPECT_EQ(place("inboxTask"), "inbox/inbox");
  EXPECT_FALSE(stored("inboxTask")->completionDate);

  await(tasks.setCompletion("sectionTask"));
  await(tasks.setCompletion("sectionTask"));
  EXPECT_EQ(place("sectionTask"), "P/S");

  await(tasks.setCompletion("goneSection"));
  EXPECT_EQ(place("goneSection"), "P/P");
  EXPECT_FALSE(stored("goneSection")->done);

  log->take();
  await(tasks.setCompletion("deletedTask"));
  EXPECT_EQ(place("deletedTask"), "deleted/deleted");
  EXPECT_TRUE(stored("deletedTask")->done);
  EXPECT_THAT(log->take(), ElementsAre(testing::StartsWith("upload deletedTask@")));
  await(tasks.setCompletion("deletedTask"));
  EXPECT_FALSE(stored("deletedTask")->done);

  await(tasks.setCompletion("nobody"));
  EXPECT_THAT(log->take(), ElementsAre(testing::StartsWith("upload deletedTask@")));
}

TEST_F(TaskStore, ACompletionBehindACopyStampedAheadIsStampedAfterItAndUploadedOnce) {
  auto task = makeTask("T");
  task.updatedAt = Platform::Date(startSeconds + 1000);  // later than every stamp the clock gives
  seed(task);
  await(tasks.setCompletion("T"));
  EXPECT_EQ(place("T"), "completed/completed");
  EXPECT_EQ(stored("T")->updatedAt->microsecondsSince1970(), Platform::Date(startSeconds + 1000).microsecondsSince1970() + 1);
  EXPECT_THAT(log->take(), testing::Contains("upload T@" + Vorna::Testing::stamp(stored("T")->updatedAt)));
}

TEST_F(TaskStore, MovingFilesTheTaskAndUploadsTheStampedCopyOnce) {
  seedProject("P");
  seedSection("S", "P");
  seed(makeTask("T", "inbox", "", 7));
  await(tasks.moveTask("T", "S"));
  EXPECT_EQ(place("T"), "P/S");
  EXPECT_EQ(stored("T")->beforeDoneSectionID, "S");
  EXPECT_EQ(stored("T")->index, 7);
  EXPECT_THAT(log->take(), ElementsAre("upload T@" + Vorna::Testing::stamp(stored("T")->updatedAt)));

  await(tasks.moveTask("T", "completed"));
  EXPECT_EQ(place("T"), "completed/completed");
  EXPECT_FALSE(stored("T")->done);
  EXPECT_TRUE(storedHadChanges("T"));  // marked changed here until the cloud takes this copy
  EXPECT_TRUE(cached("T")->hadChanges);

  await(tasks.moveTask("T", "nothing"));
  await(tasks.moveTask("nobody", "inbox"));
  EXPECT_EQ(place("T"), "completed/completed");
}

TEST_F(TaskStore, DeletingSoftlyThenForGood) {
  seed(makeTask("T"));
  auto withFiles = makeTask("F", "deleted");
  for (const auto* id : {"a1", "a2", "a3"}) {
    ZelCore::Attachment attachment;
    attachment.id = id;
    withFiles.attachments.push_back(attachment);
  }
  seed(withFiles);
  Platform::Shared(Vorna::SharedKeys::selectedTask).set(std::string("T"));
  Platform::Shared(Vorna::SharedKeys::highlightedTasks).set({"T", "F"});

  await(tasks.deleteTask("T"));
  const auto deleted = stored("T");
  EXPECT_EQ(place("T"), "deleted/deleted");
  ASSERT_TRUE(deleted->deletionDate && deleted->updatedAt);
  EXPECT_LE(*deleted->deletionDate, *deleted->updatedAt);
  EXPECT_FALSE(Platform::Shared(Vorna::SharedKeys::selectedTask).value());
  EXPECT_THAT(Platform::Shared(Vorna::SharedKeys::highlightedTasks).value(), ElementsAre("F"));
  // Saving the deleted task first asks the cloud whether it holds the task (it does not here).
  EXPECT_THAT(log->take(), ElementsAre("cloudFetch T", "track Task Deleted"));

  // For good: the failing second attachment is logged, the others and the task are deleted.
  auth->user = "U";
  storage->failing = {"users/U/tasks/F/attachments/a2"};
  Platform::LogRecorder recorder;
  await(tasks.deleteTasks({"missing", "F"}));
  EXPECT_EQ(place("F"), "gone");
  EXPECT_FALSE(cached("F"));
  EXPECT_THAT(log->take(),
              ElementsAre("storageDelete users/U/tasks/F/attachments/a1", "storageDelete users/U/tasks/F/attachments/a2",
                          "storageDelete users/U/tasks/F/attachments/a3", "cloudDelete F", "track Task Deleted"));
  EXPECT_TRUE(logged(recorder, "Error deleting attachment"));
  // The batch leaves the highlighted tasks alone.
  EXPECT_THAT(Platform::Shared(Vorna::SharedKeys::highlightedTasks).value(), ElementsAre("F"));
}

TEST_F(TaskStore, DiscardingOnlyATaskWithoutAnyContentAndWipingSavesAtOnce) {
  auto tagged = makeTask("tagged");
  tagged.tags = {"tag"};
  tagged.title.clear();
  seed(tagged);
  auto blank = makeTask("blank");
  blank.title.clear();
  seed(blank);

  await(tasks.permanentlyDeleteTask("tagged"));
  await(tasks.permanentlyDeleteTask("blank"));
  EXPECT_TRUE(stored("tagged"));
  EXPECT_FALSE(stored("blank"));

  await(tasks.deleteAllTasks());
  EXPECT_TRUE(await(db->fetchAllTasks()).empty());
  EXPECT_TRUE(Platform::Shared(Vorna::SharedKeys::allTasks).value().empty());
  EXPECT_FALSE(await(db->run([](Platform::ModelContext& context) { return context.hasChanges(); })));
}

TEST_F(TaskStore, OrderRenumberingAndListReads) {
  seed(makeTask("a", "P", "P", 5));
  seed(makeTask("b", "P", "P", 7));
  seed(makeTask("c", "P", "P", 20));
  seed(makeTask("x", "Q", "Q", 0));
  seed(makeTask("y", "Q", "Q", 3));
  seed(makeTask("r1", "R", "R", 9));  // two tasks of one index
  seed(makeTask("r2", "R", "R", 9));
  await(tasks.renormalizeTaskIndexes(2));
  EXPECT_EQ(stored("r1")->index + stored("r2")->index, 1024);
  EXPECT_EQ(stored("a")->index, 0);
  EXPECT_EQ(stored("b")->index, 1024);
  EXPECT_EQ(stored("c")->index, 2048);
  EXPECT_EQ(stored("y")->index, 3);  // 0, 3 are far enough apart
  const auto stampBefore = stored("b")->updatedAt;
  await(tasks.reorderTasks("P"));
  EXPECT_EQ(stored("b")->updatedAt, stampBefore);  // already spaced: nothing saved

  auto late = makeTask("late", "completed");
  late.completionDate = Platform::Date(9);
  auto early = makeTask("early", "completed", "", -5);
  early.completionDate = Platform::Date(1);
  seed(early);
  seed(makeTask("undated", "completed", "", -9));
  seed(late);
  std::vector<std::string> order;
  for (const auto& t : await(tasks.fetchTasksInSection("completed"))) order.push_back(t.id);
  EXPECT_THAT(order, ElementsAre("late", "early", "undated"));
}

// A list whose renumbering or a repeating task whose pass fails is logged; the other lists and
// repeating tasks are still done.
TEST_F(TaskStore, TheRenumberingAndRepeatingPassesGoOnPastAFailingList) {
  seedProject("P");
  seedProject("Q");
  for (const std::string failing : {"P", "Q"}) {
    SCOPED_TRACE("failing " + failing);
    const std::string other = failing == "P" ? "Q" : "P";
    await(tasks.deleteAllTasks());
    Platform::LogRecorder logs;
    for (const auto& list : {"P", "Q"}) {
      seed(makeTask(std::string(list) + "1", list, list, 5));
      seed(makeTask(std::string(list) + "2", list, list, 6));
    }
    taskCloud->held = taskCloud->failUploads = {failing + "2"};  // its save fails in the upload
    await(tasks.renormalizeTaskIndexes(2));
    EXPECT_EQ(stored(other + "2")->index, 1024);
    EXPECT_TRUE(logged(logs, "Error renumbering a list"));

    // Two repeating tasks with a due day; the pass of one fails when it records its progress.
    for (const auto& list : {"P", "Q"}) {
      auto repeating = makeTask("R" + std::string(list), list, list, 100);
      repeating.title = std::string("Water ") + list;
      repeating.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1);
      repeating.isRepeating = true;
      repeating.creationDate = at(-3 * 86'400);
      repeating.startDate = at(-3 * 86'400);
      seed(repeating);
    }
    taskCloud->held = taskCloud->failUploads = {"R" + failing};
    await(tasks.generateRepeatingTasks());
    int occurrences = 0;
    for (const auto& task : await(db->fetchAllTasks())) occurrences += task.title == "Water " + other && task.id != "R" + other;
    EXPECT_GT(occurrences, 0);
    EXPECT_TRUE(logged(logs, "Error generating repeating tasks"));
    taskCloud->held.clear();
    taskCloud->failUploads.clear();
  }
}

// A renumbering cut short after some of its writes (an upload refused, the program's quit between
// two turns of the store) still leaves the list in its order: the list is written in one turn.
TEST_F(TaskStore, ARenumberingCutShortKeepsTheListInItsOrder) {
  seedProject("P");
  for (const char* failing : {"a", "b", "c"}) {
    SCOPED_TRACE(std::string("upload refused for ") + failing);
    await(tasks.deleteAllTasks());
    seed(makeTask("a", "P", "P", 5));
    seed(makeTask("b", "P", "P", 7));
    seed(makeTask("c", "P", "P", 20));
    taskCloud->held = taskCloud->failUploads = {failing};
    EXPECT_ANY_THROW(await(tasks.reorderTasks("P")));
    std::vector<std::string> order;
    for (const auto& t : await(tasks.fetchTasksInSection("P"))) order.push_back(t.id);
    EXPECT_THAT(order, ElementsAre("a", "b", "c"));
    taskCloud->held.clear();
    taskCloud->failUploads.clear();
  }
}

// The completed list is newest completion first; the deleted list, asked for under its own id or
// the page's "recentlyDeleted", newest deletion first (a soft delete stamps deletionDate and files
// the task in "deleted"); equal dates keep index order.
TEST_F(TaskStore, CompletedAndDeletedListsAreNewestFirstByTheirOwnDate) {
  struct Seeded {
    const char* id;
    const char* list;
    std::int64_t index;
    std::optional<double> completed, deleted;
  };
  const std::vector<Seeded> seeded{
      {"c-old", "completed", 0, 10.0, std::nullopt}, {"c-new", "completed", 5, 30.0, std::nullopt},
      {"c-tie-b", "completed", 9, 20.0, 99.0},        {"c-tie-a", "completed", 1, 20.0, std::nullopt},
      {"c-none", "completed", -3, std::nullopt, std::nullopt},
      // Deleted after being completed: the deletion decides, not the completion.
      {"d-old", "deleted", 2, 90.0, 40.0},            {"d-new", "deleted", 7, 5.0, 60.0},
      {"d-tie-b", "deleted", 8, std::nullopt, 50.0},  {"d-tie-a", "deleted", 3, 95.0, 50.0},
      {"d-none", "deleted", -1, 99.0, std::nullopt},
  };
  for (const auto& s : seeded) {
    auto task = makeTask(s.id, s.list, "", s.index);
    if (s.completed) task.completionDate = Platform::Date(*s.completed);
    if (s.deleted) task.deletionDate = Platform::Date(*s.deleted);
    seed(task);
  }
  struct Row {
    const char* listID;
    std::vector<std::string> order;
  };
  const std::vector<Row> rows{
      {"completed", {"c-new", "c-tie-a", "c-tie-b", "c-old", "c-none"}},
      {"deleted", {"d-new", "d-tie-a", "d-tie-b", "d-old", "d-none"}},
      {"recentlyDeleted", {"d-new", "d-tie-a", "d-tie-b", "d-old", "d-none"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.listID);
    std::vector<std::string> order;
    for (const auto& t : await(tasks.fetchTasksInSection(row.listID))) order.push_back(t.id);
    EXPECT_EQ(order, row.order);
  }
}

TEST_F(TaskStore, RemovingATagAndUploadingEveryTask) {
  auto twice = makeTask("twice");
  twice.tags = {"gone", "keep", "gone"};
  seed(twice);
  auto done = makeTask("done", "completed");
  done.tags = {"gone"};
  seed(done);
  seed(makeTask("plain"));
  await(tasks.updateTasksForTag("gone"));
  EXPECT_THAT(stored("twice")->tags, ElementsAre("keep"));
  EXPECT_THAT(stored("done")->tags, IsEmpty());
  EXPECT_FALSE(stored("plain")->updatedAt);

  log->take();
  taskCloud->failUploads = {"plain"};
  EXPECT_THROW(await(tasks.syncLocalChanges()), std::runtime_error);
  EXPECT_EQ(log->take().size(), 3u);
}

// The main window's part of undo: after every undo the shared collections are read again.
struct TaskUndo : TaskStoreFixture {
  Platform::NotificationCenter center;
  std::shared_ptr<Platform::UndoManager> undoManager = std::make_shared<Platform::UndoManager>(center);

  // The notification centre waits on it for a reminder's moment.
  std::shared_ptr<Platform::TestClock> continuousClock = std::make_shared<Platform::TestClock>();

  void SetUp() override {
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::ContinuousClockKey>(continuousClock);
    Platform::DependencyValues::setProcessDefault(values);
    await(db->setUndoManager({undoManager}));
  }
  void undo() {
    ASSERT_TRUE(await(undoManager->undo()));
    await(db->refreshSharedStateAfterUndo());
  }
  void redo() {
    ASSERT_TRUE(await(undoManager->redo()));
    await(db->refreshSharedStateAfterUndo());
  }
  std::vector<std::string> pendingReminders() {
    std::vector<std::string> ids;
    for (const auto& request :
         Platform::Dependency<Vorna::NotificationManagerProvider>{}()->center()->pendingNotificationRequests()) {
      ids.push_back(request.identifier);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  std::string snapshot() {
    std::string text;
    for (const auto& t : await(db->fetchAllTasks())) text += t.id + ":" + t.projectID + "/" + t.sectionID + " ";
    text += "| ";
    for (const auto& t : Platform::Shared(Vorna::SharedKeys::allTasks).value()) {
      text += t.id + ":" + t.projectID + "/" + t.sectionID + " ";
    }
    return text;
  }
};

// A completion's write takes the record its first read gave while the store has written no task
// since; with a task written in between (here while the user's count is uploaded) it reads again.
// Either way the stored row is the copy it publishes, as a write that reads anew leaves it, and
// undoing the step puts back the task it found.
TEST_F(TaskUndo, ACompletionStoresTheCopyItPublishesWhateverWasWrittenSinceItsRead) {
  struct Row {
    const char* name;
    bool taskItself = false;  // the completed task given another title during the upload
    bool another = false;     // another task given one
  };
  const std::vector<Row> rows = {{"nothing written"}, {"the task itself written", true}, {"another task written", false, true}};
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const auto& row = rows[n];
    SCOPED_TRACE(row.name);
    const auto id = "T" + std::to_string(n);
    const auto other = "Other" + std::to_string(n);
    seed(makeTask(id));
    seed(makeTask(other));
    const std::string meanwhile = row.taskItself ? id : row.another ? other : "";
    userCloud->whileUploading = [this, meanwhile]() -> Platform::Async<void> {
      if (meanwhile.empty()) co_return;
      auto copy = *co_await db->fetchTask(meanwhile);
      copy.title = "Renamed elsewhere";
      co_await db->updateTask(copy, true);
    };
    await(tasks.setCompletion(id));
    userCloud->whileUploading = nullptr;
    const auto written = await(db->fetchTask(id));
    ASSERT_TRUE(written);
    ASSERT_TRUE(cached(id));
    EXPECT_EQ(*written, *cached(id));
    EXPECT_EQ(written->title, "Task " + id);
    EXPECT_EQ(written->projectID, "completed");
    EXPECT_EQ(await(db->fetchTask(other))->title, row.another ? "Renamed elsewhere" : "Task " + other);
    undo();
    const auto back = await(db->fetchTask(id));
    EXPECT_EQ(back->title, "Task " + id);
    EXPECT_EQ(back->projectID, "inbox");
    EXPECT_FALSE(back->done);
  }
}

TEST_F(TaskUndo, EachNamedStepIsUndoneInTheStoreAndInAllTasks) {
  seedProject("P");
  seed(makeTask("A"));
  seed(makeTask("B"));
  await(db->refreshSharedStateAfterUndo());
  const auto initial = snapshot();

  struct Step {
    const char* name;
    std::function<Platform::Async<void>(Vorna::TaskDatabase&)> run;
  };
  const std::vector<Step> steps{
      {"Add Task", [](auto& t) { return t.addTaskUndoable("N", std::nullopt, "inbox", std::nullopt, true); }},
      {"Complete Task", [](auto& t) { return t.setCompletion("A"); }},
      {"Delete Task", [](auto& t) { return t.deleteTask("A"); }},
      {"Delete Tasks", [](auto& t) { return t.deleteTasks({"A", "B"}); }},
      {"Move Tasks", [](auto& t) { return t.moveTaskUndoable({"A", "B"}, "P"); }},
  };
  for (const auto& step : steps) {
    await(step.run(tasks));
    EXPECT_NE(snapshot(), initial) << step.name;
    EXPECT_EQ(undoManager->undoActionName(), step.name);
    undo();
    EXPECT_EQ(snapshot(), initial) << step.name;
  }
}

// The client's multi-delete (the week grid's) is the store's one step: one undo brings all back.
TEST_F(TaskUndo, TheClientsMultiDeleteIsOneUndoStep) {
  seed(makeTask("A"));
  seed(makeTask("B"));
  await(db->refreshSharedStateAfterUndo());
  const auto initial = snapshot();
  await(Vorna::TaskDatabaseClient::liveValue().deleteTasks({"A", "B"}));
  EXPECT_NE(snapshot(), initial);
  EXPECT_EQ(undoManager->undoActionName(), "Delete Tasks");
  undo();
  EXPECT_EQ(snapshot(), initial);
  EXPECT_FALSE(undoManager->canUndo()) << "both came back with the one step";
}

// A deleted task's reminder goes with it, and comes back with it: after undo and redo the pending
// reminders are those of the tasks the store holds.
TEST_F(TaskUndo, RemindersFollowTheTasksThroughUndoAndRedo) {
  struct Step {
    const char* name;
    std::function<Platform::Async<void>(Vorna::TaskDatabase&)> run;
    std::vector<std::string> afterStep;
  };
  const std::vector<Step> steps{
      {"Delete Task", [](auto& t) { return t.deleteTask("A"); }, {"B"}},
      {"Delete Tasks", [](auto& t) { return t.deleteTasks({"A", "B"}); }, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    for (const auto* id : {"A", "B"}) {
      auto task = makeTask(id);
      task.reminder = at(100'000);  // well after every reading of the test clock
      seed(task);
      tasks.scheduleTaskReminder(task, *task.reminder);
    }
    await(db->refreshSharedStateAfterUndo());
    ASSERT_EQ(pendingReminders(), (std::vector<std::string>{"A", "B"}));

    await(step.run(tasks));
    EXPECT_EQ(pendingReminders(), step.afterStep);
    undo();
    EXPECT_EQ(pendingReminders(), (std::vector<std::string>{"A", "B"}));
    redo();
    EXPECT_EQ(pendingReminders(), step.afterStep);
    undo();
    EXPECT_EQ(pendingReminders(), (std::vector<std::string>{"A", "B"}));
  }
}

// The integrity pass over many tasks, a few of them in need of a mend among clean ones in every
// stretch of the store, ends with each stored task as the repairs applied to it one task at a time
// would leave it: the section and project as stored, the lists' rules, the repeat rule's.
TEST_F(TaskStore, TheIntegrityPassMendsEachTaskAsItsRepairsOneByOneWould) {
  using namespace Vorna;
  seedProject("P");
  seedSection("S", "P");
  const std::set<std::string> sections{"S"};
  const std::set<std::string> projects{"P"};
  struct Broken {
    const char* name;
    ZelCore::TaskDo task;
  };
  std::vector<Broken> broken;
  const auto add = [&broken](const char* name, ZelCore::TaskDo task) { broken.push_back({name, std::move(task)}); };
  add("inbox task of a missing section", makeTask("b-inbox-gone", "inbox", "nowhere"));
  add("inbox task of a stored section", makeTask("b-inbox-kept", "inbox", "S"));
  add("project task of a missing section", makeTask("b-section-gone", "P", "gone"));
  add("task of a missing project", makeTask("b-project-gone", "Q", "S"));
  add("task of a missing project in its own list", makeTask("b-own-gone", "Q", "Q"));
  {
    auto t = makeTask("b-undone", "completed", "completed");
    add("not done in the completed list", t);
    t = makeTask("b-no-completion", "completed", "completed");
    t.done = true;
    add("done without a completion date", t);
    t = makeTask("b-section", "completed", "inbox");
    t.done = true;
    t.completionDate = Platform::Date(650'000'000);
    add("completed list task of another section", t);
    t = makeTask("b-undeleted", "deleted", "deleted");
    add("deleted without a deletion date", t);
    t = makeTask("b-restore", "deleted", "deleted");
    t.deletionDate = Platform::Date(650'000'000);
    t.beforeDoneProjectID = "Q";
    t.beforeDoneSectionID = "Q";
    add("restore target of a missing project", t);
    t = makeTask("b-flag", "P", "S");
    t.isRepeating = true;
    add("repeat flag without a rule", t);
    t = makeTask("b-rule", "P", "S");
    t.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1);
    t.isRepeating = false;
    t.startDate = Platform::Date(650'000'000);
    t.endDate = Platform::Date(650'003'600);
    add("rule with start and end dates", t);
    t = makeTask("b-both", "Q", "gone");
    t.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::weekly, 1);
    t.isRepeating = true;
    t.startDate = Platform::Date(650'000'000);
    add("missing project and a rule with a start date", t);
  }
  // Clean tasks of every list around them: the mends fall at the start, inside and at the end.
  std::vector<ZelCore::TaskDo> seeded;
  const std::size_t clean = 1'500;
  for (std::size_t n = 0, b = 0; n < clean || b < broken.size(); ++n) {
    if (b < broken.size() && (n % 113 == 0 || n >= clean)) {
      seeded.push_back(broken[b++].task);
      continue;
    }
    auto t = n % 3 == 0 ? makeTask(fmt::format("c{}", n), "P", "S", static_cast<std::int64_t>(n))
             : n % 3 == 1 ? makeTask(fmt::format("c{}", n), "inbox", "", static_cast<std::int64_t>(n))
                          : makeTask(fmt::format("c{}", n), "completed", "completed", static_cast<std::int64_t>(n));
    if (n % 3 == 2) {
      t.done = true;
      t.completionDate = Platform::Date(640'000'000);
      t.beforeDoneProjectID = "P";
      t.beforeDoneSectionID = "S";
    }
    seeded.push_back(t);
  }
  for (const auto& t : seeded) seed(t);

  const auto expected = [&](ZelCore::TaskDo t) { return repairedAlone(std::move(t), sections, projects); };
  const auto summary = [](const ZelCore::TaskDo& t) {
    return fmt::format("{}/{} done {} completed {} deleted {} start {} end {} repeating {} rule {} restore {}/{}",
                       t.projectID, t.sectionID, t.done, t.completionDate.has_value(), t.deletionDate.has_value(),
                       t.startDate.has_value(), t.endDate.has_value(), t.isRepeating.value_or(false),
                       t.recurrence.has_value(), t.beforeDoneProjectID, t.beforeDoneSectionID);
  };

  await(tasks.verifyTaskGraph());

  for (const auto& t : seeded) {
    SCOPED_TRACE(t.id);
    const auto now = stored(t.id);
    ASSERT_TRUE(now);
    EXPECT_EQ(summary(*now), summary(expected(t)));
  }
  // Each of the broken ones was mended at all (the table is not one of clean tasks).
  for (const auto& b : broken) {
    SCOPED_TRACE(b.name);
    if (std::string_view(b.name) == "inbox task of a stored section") {
      EXPECT_EQ(summary(*stored(b.task.id)), summary(b.task));
    } else {
      EXPECT_NE(summary(*stored(b.task.id)), summary(b.task));
    }
  }
}

}  // namespace

namespace {

// After a whole integrity pass, the next one reads the graph again only when a task, project or
// section was written since: it then mends as the repairs applied to each stored task would;
// otherwise it reads nothing (a task stored broken behind its back, the stamps put back over it,
// stays as it is), and every task it left unread needs no mend.
TEST_F(TaskStore, TheIntegrityPassReadsTheGraphAgainOnlyAfterAWriteToIt) {
  using namespace Vorna;
  seedProject("P");
  seedSection("S", "P");
  seedProject("R");
  seed(makeTask("a", "inbox", "inbox", 1));
  seed(makeTask("b", "P", "S", 2));
  seed(makeTask("c", "R", "R", 3));
  auto done = makeTask("d", "completed", "completed", 4);
  done.done = true;
  done.completionDate = Platform::Date(640'000'000);
  done.beforeDoneProjectID = "P";
  done.beforeDoneSectionID = "S";
  seed(done);

  const auto allTasks = [&] {
    auto records = await(db->fetch(Platform::FetchDescriptor<SDTaskDo>({}, {{"id"}})));
    std::vector<TaskDo> out;
    for (auto& record : records) out.push_back(record.toTaskDo());
    return out;
  };
  const auto idsOf = [&]<class T>(std::type_identity<T>) {
    std::set<std::string> out;
    for (const auto& record : await(db->fetch(Platform::FetchDescriptor<T>()))) out.insert(record.id);
    return out;
  };
  const auto expected = [](TaskDo t, const std::set<std::string>& sections, const std::set<std::string>& projects) {
    return repairedAlone(std::move(t), sections, projects);
  };
  const auto summary = [](const TaskDo& t) {
    return fmt::format("{} {}/{} done {} completed {} deleted {} repeating {} rule {}", t.id, t.projectID, t.sectionID,
                       t.done, t.completionDate.has_value(), t.deletionDate.has_value(), t.isRepeating.value_or(false),
                       t.recurrence.has_value());
  };
  const auto stamps = [&] {
    return await(db->run([](Platform::ModelContext& context) {
      return std::vector{context.stampOf<SDTaskDo>(), context.stampOf<SDProject>(), context.stampOf<SDProjectSection>()};
    }));
  };

  struct Row {
    const char* name;
    std::function<void()> write;
    bool readsAgain;
  };
  const std::vector<Row> rows = {
      {"nothing written", [] {}, false},
      {"a tag written", [&] { await(db->addTag(ZelCore::UserTag("t", "Tag", "FF0000", Platform::Date(1)))); }, false},
      {"a task's write taken back", [&] {
         await(db->run([&](Platform::ModelContext& context) {
           auto record = SDTaskDo::initFromTaskDo(makeTask("x", "P", "gone"));
           context.insert(record);
           context.rollback();
         }));
       }, false},
      {"a task stored in a missing section", [&] { seed(makeTask("x", "P", "gone", 5)); }, true},
      {"a task's project deleted", [&] {
         await(db->deleteAll<SDProject>(Platform::Property("id") == "R"));
         await(db->save());
       }, true},
      {"a task's section deleted", [&] {
         await(db->deleteAll<SDProjectSection>(Platform::Property("id") == "S"));
         await(db->save());
       }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    await(tasks.verifyTaskGraph());
    const auto checked = stamps();
    ASSERT_TRUE(checked[0] && checked[0] == checked[1] && checked[1] == checked[2]);
    row.write();
    // Stored broken without the pass knowing: the stamps that were there are put back over it.
    await(db->run([](Platform::ModelContext& context) {
      const auto kept = std::vector{context.stampOf<SDTaskDo>(), context.stampOf<SDProject>(),
                                    context.stampOf<SDProjectSection>()};
      auto record = SDTaskDo::initFromTaskDo(makeTask("hidden", "inbox", "nowhere", 6));
      context.insert(record);
      if (kept[0]) context.putStamp<SDTaskDo>(*kept[0]);
      context.save();
    }));
    const auto before = allTasks();
    const auto sections = idsOf(std::type_identity<SDProjectSection>{});
    const auto projects = idsOf(std::type_identity<SDProject>{});

    await(tasks.verifyTaskGraph());

    const auto after = allTasks();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      const bool hidden = before[i].id == "hidden";
      if (row.readsAgain || hidden) {
        EXPECT_EQ(summary(after[i]),
                  summary(row.readsAgain ? expected(before[i], sections, projects) : before[i]));
      } else {
        // Unread, and a pass would have found nothing to mend.
        EXPECT_EQ(summary(after[i]), summary(before[i]));
        EXPECT_EQ(summary(expected(before[i], sections, projects)), summary(before[i]));
      }
    }
    await(db->deleteAll<SDTaskDo>(Platform::Property("id") == "hidden"));
    await(db->save());
  }
}

}  // namespace
