// The live sync engine against the local fake of the cloud platform: two computers of one account,
// each with its own store, cloud database and engine, where what one does to a task reaches the
// other; the data checks' queries and the local-changes upload with the gate open. The in-memory
// shared collections are the process's, so both computers publish into the same ones: these tests
// judge a computer by its own store.

#include <gmock/gmock.h>

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AreaFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectSectionFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/StreakDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TagsFirestoreClient.hpp"
#include "app/Sources/Data/Models/ProgressKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskListID.hpp"
#include "app/Sources/Data/Sync/LiveSyncManager.hpp"
#include "app/Sources/Data/Sync/SyncCloud.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "app/Tests/Data/Calendar/CalendarFakes.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"

namespace Vorna::CloudTesting {
namespace {

// Calendar providers with nothing in them that record nothing: both computers' loops and warm-ups
// call them at once from the pools.
struct EmptyLocalCalendars final : AppleCalendarControl {
  EmptyLocalCalendars() : AppleCalendarControl(false) {}
  void loadEvents(CalendarFetchRange, GoogleCalendarRequestPriority) const override {}
  Platform::Async<std::vector<ZelCore::UserCalendar>> fetchCalendars() const override {
    co_return std::vector<ZelCore::UserCalendar>{};
  }
  Platform::Async<std::optional<std::vector<ZelCore::Event>>> fetchEvents(CalendarFetchRange,
                                                                         GoogleCalendarRequestPriority) const override {
    co_return std::nullopt;
  }
  Platform::Async<void> applyFetchedEvents(std::vector<ZelCore::Event>, Platform::Date, Platform::Date) const override {
    co_return;
  }
  Platform::Async<void> warmUpArchive(Platform::Date, Platform::Date, GoogleCalendarRequestPriority, FetchChunk,
                                      OnComplete) const override {
    co_return;
  }
};

struct NoGoogleAccounts final : CalendarTesting::RecordingGoogleControl {
  Platform::Async<void> syncCalendars(bool, GoogleCalendarRequestPriority) override { co_return; }
};

struct SilentReminders final : TaskReminderScheduler {
  void add(Platform::NotificationRequest) const override {}
  void removePending(std::vector<std::string>) const override {}
  std::vector<Platform::NotificationRequest> pendingRequests() const override { return {}; }
};

struct SilentTracker final : AppTracker {
  void trackEvent(Event, const Properties&) const override {}
};

// One computer: its store, its database client, the dependency values that name them, and its
// sync engine.
struct Computer {
  std::shared_ptr<ModelActorDatabase> store;
  std::shared_ptr<Platform::Cloud::Database> database;
  Platform::DependencyValues values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
  std::shared_ptr<LiveSyncManager> sync = std::make_shared<LiveSyncManager>();
};

struct CloudSyncEngineTest : CloudAccountFixture {
  Platform::LogRecorder logs;
  Computer desk;
  Computer laptop;

  void SetUp() override {
    CloudAccountFixture::SetUp();
    // What both computers share besides the account: calendar providers that answer at once, a
    // reminder centre that keeps nothing, and the live engine's way to the cloud.
    values.set<AppleCalendarControlKey>(std::make_shared<EmptyLocalCalendars>());
    values.set<GoogleCalendarControlKey>(std::make_shared<NoGoogleAccounts>());
    values.set<EventCacheManagerKey>(std::make_shared<EventCacheManager>());
    values.set<TaskReminderSchedulerKey>(std::make_shared<SilentReminders>());
    values.set<AppTrackerKey>(std::make_shared<SilentTracker>());
    values.set<SyncCloudKey>(SyncCloud::live());
    // Both computers read one clock that moves a whole second at each reading: a stamp comes back
    // from the cloud's timestamps exactly, so a computer never takes a change for an older copy
    // of the one the process's shared collections hold (the other computer's).
    values.set<Platform::DateKey>(Platform::DateGenerator(
        [seconds = std::make_shared<std::atomic<std::int64_t>>(
             static_cast<std::int64_t>(Platform::Date::now().timeIntervalSince1970()))] {
          return Platform::Date::fromTimeIntervalSince1970(static_cast<double>(seconds->fetch_add(1)));
        }));
    Platform::DependencyValues::setProcessDefault(values);
    desk.store = store;
    desk.database = database;
    desk.values = values;

    laptop.store = std::make_shared<ModelActorDatabase>(
        Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));
    laptop.database = openDatabase("laptop");
    laptop.values = valuesFor(laptop.database);
    laptop.values.set<SwiftDataKey>(laptop.store);
    {
      // Its own facade, so its listeners are its own and apply into its own store.
      const Platform::DependencyScope scope(laptop.values);
      laptop.values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient::live()));
    }
  }
  // Runs what `make` starts as that computer, to its end. The main actor is the test program's
  // event loop, turned meanwhile: the stores hop onto it.
  template <class Make>
  auto on(Computer& computer, Make make) {
    const Platform::DependencyScope scope(computer.values);
    auto task = Platform::spawn(make());
    turnEventsUntil([&] { return task.isFinished(); });
    return run(task.value());
  }
  static bool turnEventsUntil(const std::function<bool()>& condition, std::chrono::seconds ceiling = 20s) {
    const auto end = std::chrono::steady_clock::now() + ceiling;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  TaskDatabase tasks(Computer& computer) {
    const Platform::DependencyScope scope(computer.values);
    return *DataManager::live().taskDB;
  }
  void flush(Computer& computer) { ASSERT_TRUE(run(computer.database->waitForPendingWrites(10s))); }

  void TearDown() override {
    for (Computer* computer : {&desk, &laptop}) {
      on(*computer, [computer] {
        return computer->sync->setMaintenanceActivityMode(SyncMaintenanceActivityMode::inactive, 1'000'000);
      });
      {
        const Platform::DependencyScope scope(computer->values);
        Platform::Dependency<FirestoreClientKey>{}()->detachListeners();
      }
      computer->sync->stopMaintenance(std::chrono::seconds(2));
    }
    for (Computer* computer : {&desk, &laptop}) {
      computer->sync.reset();
      computer->database.reset();
      computer->store.reset();
    }
    CloudAccountFixture::TearDown();
  }

  std::optional<std::string> cloudTitle(const std::string& id) {
    const auto document = documents.document(DocPath("tasks", id));
    if (!document || !document->contains("title")) return std::nullopt;
    return ZelCore::CryptoUtils::decryptString(*document->at("title").get<std::string>(), recoveryCode);
  }

  // Until the computer's store holds the task and it passes `test`, or holds none when `test` is
  // empty.
  bool stores(Computer& computer, const std::string& id, const std::function<bool(const ZelCore::TaskDo&)>& test) {
    return turnEventsUntil([&] {
      const auto task = run(computer.store->fetchTask(id));
      return test ? task && test(*task) : !task;
    });
  }
};

ZelCore::TaskDo inboxTask(const std::string& id, const std::string& title) {
  ZelCore::TaskDo::Fields fields;
  fields.id = id;
  fields.title = title;
  fields.projectID = std::string(TaskListID::inbox);
  fields.sectionID = std::string(TaskListID::inbox);
  fields.creationDate = Platform::Dependency<Platform::DateKey>{}()();
  return ZelCore::TaskDo(std::move(fields));
}

TEST_F(CloudSyncEngineTest, ATaskMadeEditedCompletedAndDeletedOnOneComputerFollowsOnTheOther) {
  // Launch on both: the full sync loads, pulls, checks and attaches the listeners.
  on(desk, [this] { return desk.sync->performSync(); });
  on(laptop, [this] { return laptop.sync->performSync(); });
  ASSERT_FALSE(logged(logs, "Error fetching data for checks"));

  const auto deskTasks = tasks(desk);
  on(desk, [&] { return deskTasks.addTask("T1", inboxTask("T1", "Water the plants"), "inbox", std::nullopt, false); });
  flush(desk);
  EXPECT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.title == "Water the plants"; }));

  auto edited = *run(desk.store->fetchTask("T1"));
  edited.title = "Water the plants twice";
  edited.notes = "the fern first";
  on(desk, [&] { return deskTasks.updateTask(edited, Platform::Dependency<Platform::DateKey>{}()()); });
  flush(desk);
  EXPECT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) {
    return task.title == "Water the plants twice" && task.notes == "the fern first";
  }));

  on(desk, [&] { return deskTasks.setCompletion("T1"); });
  flush(desk);
  EXPECT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.done && task.completionDate; }));

  // Deleted once, it waits among the deleted; deleted there, it is gone for good.
  on(desk, [&] { return deskTasks.deleteTask("T1"); });
  flush(desk);
  EXPECT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.projectID == TaskListID::deleted; }));
  on(desk, [&] { return deskTasks.deleteTask("T1"); });
  flush(desk);
  EXPECT_TRUE(stores(laptop, "T1", {}));
  EXPECT_FALSE(documents.document(DocPath("tasks", "T1")));

  // The way back works as well, and the data checks still hold on both after all of it.
  const auto laptopTasks = tasks(laptop);
  on(laptop, [&] { return laptopTasks.addTask("T2", inboxTask("T2", "Call the plumber"), "inbox", std::nullopt, false); });
  flush(laptop);
  EXPECT_TRUE(stores(desk, "T2", [](const ZelCore::TaskDo& task) { return task.title == "Call the plumber"; }));
  on(desk, [this] { return desk.sync->runDataChecks(); });
  on(laptop, [this] { return laptop.sync->runDataChecks(); });
  EXPECT_FALSE(logged(logs, "Error fetching data for checks"));
  EXPECT_TRUE(run(desk.store->fetchTask("T2")));
  // No listener was handed another collection's document (the profile the completion counted).
  EXPECT_FALSE(logged(logs, "Failed to decode Firestore task listener change"));
  EXPECT_FALSE(run(laptop.store->fetchTask("T1")));
}

// An edit made while the cloud is away stays in the computer's queue: the fake holds its commit,
// then goes down and comes back (the held commit refused, nothing of it written). Once the fake
// takes writes again the queue reaches it, and the other computer hears the edit.
TEST_F(CloudSyncEngineTest, AnEditMadeWhileTheCloudIsAwayArrivesWhenItIsBack) {
  on(desk, [this] { return desk.sync->performSync(); });
  on(laptop, [this] { return laptop.sync->performSync(); });
  const auto deskTasks = tasks(desk);
  on(desk, [&] { return deskTasks.addTask("T1", inboxTask("T1", "Before"), "inbox", std::nullopt, false); });
  flush(desk);
  ASSERT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.title == "Before"; }));

  documents.holdCommits(true);
  auto edited = *run(desk.store->fetchTask("T1"));
  edited.title = "After";
  on(desk, [&] { return deskTasks.updateTask(edited, Platform::Dependency<Platform::DateKey>{}()()); });
  EXPECT_TRUE(turnEventsUntil([&] { return documents.heldCommits() > 0; }));
  documents.restart();
  EXPECT_EQ(cloudTitle("T1"), "Before");
  EXPECT_EQ(run(laptop.store->fetchTask("T1"))->title, "Before");
  EXPECT_EQ(run(desk.store->fetchTask("T1"))->title, "After");

  documents.holdCommits(false);
  // The clients wait out their back-off on the test clock.
  EXPECT_TRUE(turnEventsUntil([&] {
    clock->advance(61s);
    return desk.database->pendingWriteCount() == 0;
  }));
  EXPECT_EQ(cloudTitle("T1"), "After");
  EXPECT_TRUE(turnEventsUntil([&] {
    clock->advance(61s);
    return run(laptop.store->fetchTask("T1"))->title == "After";
  }));
}

// With the gate open every kind's query goes to the cloud (another computer's documents of each
// kind decrypted and let go), each followed by its local records republished, to the task graph's
// repair pass at the end; a query the cloud refuses ends the checks there.
TEST_F(CloudSyncEngineTest, WithTheGateOpenTheDataChecksQueryEveryKindAndStopAtARefusal) {
  {
    const Platform::DependencyScope scope(laptop.values);
    run(AreaFirestoreClient::live()->uploadArea(ZelCore::Area("0000FF", "", "tray", "A1", 1, true, false, "Home")));
    run(ProjectFirestoreClient::live()->uploadProject(
        ZelCore::Project("A1", false, "FF0000", std::nullopt, "", "folder", "P1", 0, false, false, "", {}, "Plan")));
    run(ProjectSectionFirestoreClient::live()->uploadSection(
        ZelCore::ProjectSection("00FF00", false, "S1", 0, false, "P1", "Later")));
    run(TagsFirestoreClient::live()->uploadTag(ZelCore::UserTag("G1", "urgent", "FF00FF", Platform::Date(800'000'000))));
  }
  const auto laptopTasks = tasks(laptop);
  on(laptop, [&] { return laptopTasks.addTask("T1", inboxTask("T1", "Pack"), "inbox", std::nullopt, false); });
  flush(laptop);

  const ZelCore::Project sentinel("", false, "", std::nullopt, "", "", "kept", 0, false, false, "", {}, "Kept");
  const struct {
    const char* name;
    bool refused;
  } cases[] = {{"every query answers", false}, {"the first query is refused", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::Shared{SharedKeys::allAreas}.set({});
    Platform::Shared{SharedKeys::allProjects}.set({sentinel});
    Platform::Shared{SharedKeys::allTags}.set({});
    Platform::Shared{SharedKeys::currentStreak}.set(Streak("sentinel", 99, 99, std::nullopt, 1));
    logs.clear();
    if (c.refused) documents.failNext(Platform::CloudTest::CloudTestDatabase::Method::runQuery,
                                      Platform::Cloud::CloudError::Code::permissionDenied, 1);
    on(desk, [this] { return desk.sync->runDataChecks(); });
    EXPECT_EQ(logged(logs, "Error fetching data for checks"), c.refused);
    // The built-in area and project come back from the store; the sentinel only when nothing ran.
    EXPECT_EQ(Platform::Shared{SharedKeys::allAreas}.value().size(), c.refused ? 0u : 1u);
    EXPECT_EQ(Platform::Shared{SharedKeys::allProjects}.value().find("kept") != nullptr, c.refused);
    EXPECT_EQ(Platform::Shared{SharedKeys::currentStreak}.value().id == "sentinel", c.refused);
  }
}

// The local-changes upload runs the five store passes, then raises the cloud streak to the local
// counts where they are larger and uploads the stored days.
TEST_F(CloudSyncEngineTest, TheLocalChangesUploadPushesTheStreakAndTheDays) {
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  const auto yesterday = *calendar.dateByAdding(Platform::Calendar::Component::day, -1,
                                                calendar.startOfDay(Platform::Date::now()));
  run(desk.store->addStreak(Streak("local", 5, 7, yesterday, 1)));
  run(desk.store->addDailyProgress(DailyProgress("D1", yesterday, 4)));
  auto cloudStreak = StreakDocument::of(Streak("x", 3, 10, yesterday, 1), uid, Platform::Date(1));
  cloudStreak.encryptFields();
  documents.putDocument(DocPath("streaks", uid), cloudStreak.encode());

  on(desk, [this] { return desk.sync->syncLocalChanges(); });
  flush(desk);
  EXPECT_TRUE(logged(logs, "Local changes synced to Firestore successfully."));
  const auto pushed = StreakDocument::decode(*documents.document(DocPath("streaks", uid))).streak();
  EXPECT_EQ(pushed.currentCount, 5);
  EXPECT_EQ(pushed.bestCount, 10);
  const auto day = documents.document(DocPath("dailyProgresses", "D1"));
  ASSERT_TRUE(day);
  EXPECT_EQ(day->at("tasksCompleted"), Platform::Cloud::Value(std::int64_t{4}));
}

}  // namespace
}  // namespace Vorna::CloudTesting
