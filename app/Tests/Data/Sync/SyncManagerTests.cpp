/*
 * Runs a SyncManager against an in-memory task database, with fakes for the calendars, the cloud
 * and the reminder centre, and checks what a sync publishes in the shared keys and asks of those
 * fakes. The fakes go into the process-default dependencies before a test makes its manager. A
 * test then runs performSync to completion and idles the loop, so that work still queued has ended
 * before the results are read. The task tests compare the published list, or its revision, with
 * what the store and the fake cloud saw.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/Sync/SyncManager.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "app/Tests/Data/Calendar/CalendarFakes.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "app/Tests/Data/Sync/SyncFakes.hpp"
#include "platform/Base/AtomicFile.hpp"

namespace Vorna {
namespace {

using CalendarTesting::event;

// Keeps only the identifiers of added requests. Pending requests are always reported as none, so
// no reminder can look as if it were scheduled already. The list is mutable because add is const
// in the interface.
struct CountingCentre : TaskReminderScheduler {
  void add(Platform::NotificationRequest request) const override { added.push_back(request.identifier); }
  // Removals leave no trace, so `added` holds each identifier ever added, even one removed later.
  void removePending(std::vector<std::string>) const override {}
  std::vector<Platform::NotificationRequest> pendingRequests() const override { return {}; }
  mutable std::vector<std::string> added;
};

// The members below are initialised before the constructor body runs, so the fakes exist when they
// are registered. The body changes a copy of the current defaults and sets it back, which keeps
// every dependency not named here.
struct SyncManagerTest : CalendarTesting::CalendarTest {
  SyncManagerTest() {
    auto values = Platform::DependencyValues::processDefault();
    // GoogleTest builds a new fixture for each test, so each one starts with its own empty store.
    values.set<SwiftDataKey>(std::make_shared<ModelActorDatabase>(
        Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory())));
    values.set<AppleCalendarControlKey>(local);
    values.set<GoogleCalendarControlKey>(google);
    values.set<EventCacheManagerKey>(std::make_shared<EventCacheManager>());
    values.set<TaskReminderSchedulerKey>(centre);
    values.set<SyncCloudKey>(std::make_shared<SyncTesting::RecordingCloud>(std::make_shared<SyncTesting::CallLog>()));
    Platform::DependencyValues::setProcessDefault(values);
  }
  // The fixture shares ownership of these fakes with the dependency values, so a test can set
  // their answers beforehand and read their recordings afterwards.
  std::shared_ptr<CalendarTesting::RecordingLocalControl> local = std::make_shared<CalendarTesting::RecordingLocalControl>();
  std::shared_ptr<CalendarTesting::RecordingGoogleControl> google = std::make_shared<CalendarTesting::RecordingGoogleControl>();
  std::shared_ptr<CountingCentre> centre = std::make_shared<CountingCentre>();
};

TEST_F(SyncManagerTest, AFullSyncLoadsTheCalendarsThisWeekAndTheReminders) {
  Platform::Shared{SharedKeys::allCalendars}.set({CalendarTesting::calendar("personal")});
  // The cached event goes through the cache file and the fetched one through the local control.
  // Different identifiers show which route an event took.
  const auto cached = event("cached", "CACHED", now().addingTimeInterval(3600));
  Platform::writeFileAtomically(SharedKeys::appGroupFileURL("allEvents.json"), EventCacheManager::encodeCacheFile({cached}));
  local->fetched = std::vector<ZelCore::Event>{event("fetched", "FETCHED", now().addingTimeInterval(7200))};

  loop.runToCompletion(SyncManager::live()->performSync());
  loop.runUntilIdle();

  // The fetched event is missing here because the recording control only notes it in `applied`.
  // What was published came from the cache file.
  EXPECT_EQ(Platform::Shared{SharedKeys::allEvents}.value().elements(), std::vector<ZelCore::Event>{cached});
  EXPECT_EQ(local->calendarListings, 1);
  const auto week = CalendarFetchRange::week(now());
  ASSERT_EQ(local->fetches.size(), 1u);
  EXPECT_EQ(local->fetches[0], std::pair(week, GoogleCalendarRequestPriority::high));
  ASSERT_EQ(local->applied.size(), 1u);
  EXPECT_EQ(local->applied[0].events, *local->fetched);
  EXPECT_EQ(local->applied[0].start, week.startDate());
  EXPECT_EQ(local->applied[0].end, week.endDate());
  EXPECT_EQ(google->syncs, (std::vector<std::pair<bool, GoogleCalendarRequestPriority>>{
                               {false, GoogleCalendarRequestPriority::userInitiated}}));
  // Only the published event gets a reminder; FETCHED never reached the shared list.
  EXPECT_EQ(centre->added, std::vector<std::string>{"CACHED-10min"});
}

// The pinned creation date keeps a task's fields independent of when the test runs.
ZelCore::TaskDo task(const std::string& id, std::int64_t index) {
  ZelCore::TaskDo::Fields fields;
  fields.id = id;
  fields.title = "Task " + id;
  fields.index = index;
  fields.projectID = "inbox";
  fields.sectionID = "inbox";
  fields.creationDate = Platform::FeatureTest::pinnedDate;
  return ZelCore::TaskDo(std::move(fields));
}

// A list read ahead is out of date once a task is written. Publishing it anyway would show as a
// difference from the store: after "a task added", for example, it would lack the task "added".
TEST_F(SyncManagerTest, ATaskListReadAheadIsPublishedOnlyWhileNoTaskWasWrittenSince) {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  // The indexes run against the order of insertion: t0 gets 3, t1 gets 2 and t2 gets 1.
  for (int i = 0; i < 3; ++i) loop.runToCompletion(db->addTask(task("t" + std::to_string(i), 3 - i)));
  using Step = std::function<Platform::Async<void>()>;
  // The inner lambda is the coroutine and captures nothing, so it needs nothing from its closure,
  // which is gone once the call returns.
  const Step nothing = [] { return []() -> Platform::Async<void> { co_return; }(); };
  struct Case {
    const char* name;
    Step before;   // before the list is read ahead
    Step between;  // after it was read ahead, before the sync
  };
  // Both the title and the index of t1 change, the index from 2 to 7.
  auto changed = task("t1", 7);
  changed.title = "Renamed";
  // The cases share one database and build on each other: t1 stays renamed and t0 stays deleted in
  // those that follow. In the last case the list is read while all tasks are marked for removal,
  // and the rollback then brings them back without any new task being written.
  const std::vector<Case> cases = {
      {"nothing written", nothing, nothing},
      {"a task added", nothing, [&] { return db->addTask(task("added", 0)); }},
      {"a task changed", nothing, [&] { return db->updateTask(changed, true); }},
      {"a task deleted", nothing, [&] { return db->deleteTask("t0"); }},
      {"a pending deletion discarded",
       [&] { return db->run([](Platform::ModelContext& context) { context.removeAll<SDTaskDo>(); }); },
       [&] { return db->run([](Platform::ModelContext& context) { context.rollback(); }); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // As at a start, the read ahead has ended before anything else is written.
    const auto sync = SyncManager::live();
    loop.runToCompletion(c.before());
    sync->readTasksAhead();
    // The read ahead gives the test nothing to wait on, so idling the loop is what lets it finish.
    loop.runUntilIdle();
    loop.runToCompletion(c.between());
    loop.runToCompletion(sync->performSync());
    loop.runUntilIdle();
    // The expected list is fetched after the sync, so the comparison covers order as well as
    // content.
    const auto stored = loop.runToCompletion(DataManager::live().taskDB->fetchAllTasks());
    EXPECT_EQ(Platform::Shared{SharedKeys::allTasks}.value().elements(), stored.elements());
  }
}

// A cloud whose full pull runs `pull` and notes the task list's revision as the pull found it, and
// as each load left it (a load asks for the service key once it has published).
struct PullingCloud final : SyncCloud {
  std::function<Platform::Async<void>()> pull;
  // Both revisions start empty, which tells a step that never ran from one that saw revision 0.
  mutable std::optional<std::uint64_t> revisionAtPull;
  mutable std::optional<std::uint64_t> revisionAfterLastLoad;
  Platform::Async<void> syncTaskGraph() const override { co_return; }
  Platform::Async<void> syncFromFirestore() const override {
    // Noted before the pull writes, so a later difference can only come from a publication after
    // this point.
    revisionAtPull = Platform::Shared{SharedKeys::allTasks}.value().revision();
    co_await pull();
  }
  Platform::Async<void> startCloudSyncListeners() const override { co_return; }
  Platform::Async<void> startAccountListeners() const override { co_return; }
  Platform::Async<void> queryCollection(Collection) const override { co_return; }
  Platform::Async<void> fetchAIServiceKey() const override {
    // Each load overwrites the value, so the last one stands.
    revisionAfterLastLoad = Platform::Shared{SharedKeys::allTasks}.value().revision();
    co_return;
  }
  Platform::Async<void> syncLocalStreak() const override { co_return; }
};

// The graph the first load published is read and published again only when something wrote it
// meanwhile: signed out, reading the whole task list twice more repeated the load at every
// screen's cost. What the pull wrote is read and published once: the checks after it read the
// whole graph again only when something wrote it after that reload's count.
TEST_F(SyncManagerTest, AfterTheFirstLoadTheGraphIsPublishedAgainOnlyWhenWritten) {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  for (int i = 0; i < 3; ++i) loop.runToCompletion(db->addTask(task("t" + std::to_string(i), 3 - i)));
  auto changed = task("t1", 7);
  changed.title = "Renamed";
  struct Case {
    const char* name;
    std::function<Platform::Async<void>()> pull;
    bool publishedAgain;
  };
  // Tasks written by one case stay for the next; each case compares revisions only within its own
  // sync.
  const std::vector<Case> cases = {
      {"the pull writes nothing", [] { return []() -> Platform::Async<void> { co_return; }(); }, false},
      {"the pull adds a task", [&] { return db->addTask(task("pulled", 0)); }, true},
      {"the pull changes a task", [&] { return db->updateTask(changed, true); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cloud = std::make_shared<PullingCloud>();
    cloud->pull = c.pull;
    // Only the cloud is replaced, and before the manager is made; the fixture's database and
    // calendar fakes stay in place.
    auto values = Platform::DependencyValues::processDefault();
    values.set<SyncCloudKey>(cloud);
    Platform::DependencyValues::setProcessDefault(values);
    loop.runToCompletion(SyncManager::live()->performSync());
    loop.runUntilIdle();
    ASSERT_TRUE(cloud->revisionAtPull);
    // An unchanged revision means that the list was not published again after the pull began.
    EXPECT_EQ(Platform::Shared{SharedKeys::allTasks}.value().revision() != *cloud->revisionAtPull, c.publishedAgain);
    ASSERT_TRUE(cloud->revisionAfterLastLoad);
    // Equality here shows that nothing was published after the last load had finished.
    EXPECT_EQ(Platform::Shared{SharedKeys::allTasks}.value().revision(), *cloud->revisionAfterLastLoad);
    const auto stored = loop.runToCompletion(DataManager::live().taskDB->fetchAllTasks());
    EXPECT_EQ(Platform::Shared{SharedKeys::allTasks}.value().elements(), stored.elements());
  }
}

}  // namespace
}  // namespace Vorna
