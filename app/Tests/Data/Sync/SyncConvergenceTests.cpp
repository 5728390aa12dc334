// Two computers of one account, each with its own store, cloud database and sync engine, against
// the local fake of the cloud platform: what one does to a task reaches the other, and the data
// checks hold on both. The in-memory shared collections are the process's, so both computers
// publish into the same ones: these tests judge each computer by its own store.

#include <gmock/gmock.h>

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskListID.hpp"
#include "app/Sources/Data/Sync/LiveSyncManager.hpp"
#include "app/Sources/Data/Sync/SyncCloud.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "app/Tests/Data/Sync/SyncFakes.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"

namespace Vorna::CloudTesting {
namespace {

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

struct SyncConvergenceTest : CloudAccountFixture {
  Platform::LogRecorder logs;
  std::shared_ptr<SyncTesting::CallLog> calendarCalls = std::make_shared<SyncTesting::CallLog>();
  Computer desk;
  Computer laptop;

  void SetUp() override {
    CloudAccountFixture::SetUp();
    // What both computers share besides the account: calendar providers that answer at once, a
    // reminder centre that keeps nothing, and the live engine's way to the cloud.
    values.set<AppleCalendarControlKey>(std::make_shared<SyncTesting::LoggingLocalControl>(calendarCalls));
    values.set<GoogleCalendarControlKey>(std::make_shared<SyncTesting::LoggingGoogleControl>(calendarCalls));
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
      on(*computer, [] {
        Platform::Dependency<FirestoreClientKey>{}()->detachListeners();
        return []() -> Platform::Async<void> { co_return; }();
      });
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

TEST_F(SyncConvergenceTest, ATaskMadeEditedCompletedAndDeletedOnOneComputerFollowsOnTheOther) {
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
TEST_F(SyncConvergenceTest, AnEditMadeWhileTheCloudIsAwayArrivesWhenItIsBack) {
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

}  // namespace
}  // namespace Vorna::CloudTesting
