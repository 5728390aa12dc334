#pragma once

// Computers of one account on the local fake of the cloud platform, each with its own store,
// cloud database and live sync engine, as the program runs them. Here the desk and the laptop
// share the process's shared keys (the in-memory collections, the settings), so every computer
// publishes into the same ones and a test judges a computer by its own store; a fixture can give
// a computer a space of its own (`Computer::space`), as the convergence test does for each.

#include <gmock/gmock.h>
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Firebase/Authentication/AccountDataTeardown.hpp"
#include "app/Sources/Data/Firebase/Authentication/AuthStateManager.hpp"
#include "app/Sources/Data/Firebase/Authentication/CloudDataOwnerKey.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AreaFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectSectionFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/StreakDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TagsFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UserInfoDocument.hpp"
#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/Data/Models/ProgressKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/GeneralSettingsDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskListID.hpp"
#include "app/Sources/Data/Sync/LiveSyncManager.hpp"
#include "app/Sources/Data/Sync/SyncCloud.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "app/Tests/Data/Calendar/CalendarFakes.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Cloud/AuthSession.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Shared/SharedSpace.hpp"
#include "platform/Shared/SharedWrites.hpp"

namespace Vorna::CloudTesting {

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
  std::shared_ptr<Platform::SharedSpace> space;  // its shared keys; none: the process's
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
  static bool turnEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds ceiling = 20s) {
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
  // The computer's stores, as its program's features reach them.
  DataManager stores(Computer& computer) {
    const Platform::DependencyScope scope(computer.values);
    return DataManager::live();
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

inline ZelCore::TaskDo inboxTask(const std::string& id, const std::string& title) {
  ZelCore::TaskDo::Fields fields;
  fields.id = id;
  fields.title = title;
  fields.projectID = std::string(TaskListID::inbox);
  fields.sectionID = std::string(TaskListID::inbox);
  fields.creationDate = Platform::Dependency<Platform::DateKey>{}()();
  return ZelCore::TaskDo(std::move(fields));
}

}  // namespace Vorna::CloudTesting
