/*
 * Tests what the app delegate does at launch, at termination and when it finishes queued store
 * writes. The first three tests put fakes in a dependency scope and run on a test main loop:
 * launch starts its tasks, and their effects show after the loop is pumped, so a check before
 * runUntilIdle and one after it mean different things. These tests end with termination and
 * another pump, because the meeting overlay manager is shared by the whole process and would
 * otherwise go on monitoring into the next test. The last test uses the live pools and a store
 * file instead, and reads the file through a second connection.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayManager.hpp"
#include "app/Sources/Utils/ImageCacheKey.hpp"
#include "app/Sources/VornaMacOSApp.hpp"
#include "app/Tests/Navigation/ShellFakes.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/ImageCache/ImageCache.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Notifications/RecordingNotificationPresenter.hpp"
#include "platform/Notifications/UserNotificationCenter.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

using Calls = std::vector<std::string>;
namespace SharedKeys = Vorna::SharedKeys;

namespace {

// Member order matters. The home is made before everything else and destroyed last, while the
// scope comes last because its initialiser uses fakes and images, which have to be constructed by
// then.
struct LaunchFixture {
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  Vorna::Testing::ShellFakes fakes;
  Platform::LogRecorder logs;
  // Kept as a member as well as put in the scope, so that a test can look at the same cache object
  // that launch configured.
  std::shared_ptr<Platform::ImageCache> images = Vorna::ImageCacheKey::liveValue();
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    fakes.install(values);
    values.set<Vorna::ImageCacheKey>(images);
    return values;
  }()};
};

}  // namespace

TEST(AppDelegate, launchBringsTheSignInUpToDateThenSyncs) {
  const struct {
    const char* name;
    std::string userID;
    bool storedCloudSync;
    bool cloudSyncAtSync;
  } rows[] = {
      {"nobody signed in: cloud sync off before the sync, though stored on", "", true, false},
      {"nobody signed in, stored off", "", false, false},
      {"a signed-in user keeps the stored value", "U1", true, true},
  };
  // A new fixture for each row gives it its own home, call log and stored settings, so no row sees
  // what an earlier one stored.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LaunchFixture f;
    // Stored before the delegate exists, as a previous run would have left it. In the first row it
    // is true with an empty user ID, and the sync must still see false.
    Platform::Shared(SharedKeys::cloudSync).set(row.storedCloudSync);
    f.fakes.auth->userID = row.userID;
    Vorna::AppDelegate delegate;
    delegate.launch();
    EXPECT_TRUE(f.fakes.log->take().empty());  // launch only starts its tasks
    f.loop.runUntilIdle();
    // The whole list is compared, so order counts: the listener, then the refresh, then the sync.
    // The last entry carries the cloudSync value at the moment of the sync, which shows that the
    // sign-in was settled before it.
    EXPECT_EQ(f.fakes.log->take(), (Calls{"startAuthStateListener", "refreshAuthState",
                                          std::string("performSync cloudSync=") + (row.cloudSyncAtSync ? "true" : "false")}));
    EXPECT_TRUE(Vorna::MeetingOverlayManager::shared().isMonitoring());
    // 20 * 1024 * 1024 is 20,971,520. The limit is read from the fixture's own cache, so it also
    // shows that launch took the cache from the scope.
    EXPECT_EQ(f.images->limits().diskSizeLimit, 20u * 1024 * 1024);
    delegate.applicationWillTerminate();
    EXPECT_TRUE(Vorna::MeetingOverlayManager::shared().isMonitoring());  // nothing waits for the stop
    // The stop that termination started runs in this pump, which is why the expectation flips
    // between the two checks.
    f.loop.runUntilIdle();
    EXPECT_FALSE(Vorna::MeetingOverlayManager::shared().isMonitoring());
  }
}

// Decrypted preview copies and partial downloads that an earlier run left (it crashed, or was
// killed) are gone once the program has started.
TEST(AppDelegate, launchRemovesTheCopiesAnEarlierRunLeft) {
  LaunchFixture f;
  const auto caches = Platform::AppPaths::cacheDirectory();
  const auto preview = caches / "attachment-previews" / "0D7E" / "Payslip.pdf";
  const auto partial = caches / "attachment-downloads" / "0D7F.part";
  // Plants one file in each of the two cache folders, as an interrupted run would leave them.
  for (const auto& file : {preview, partial}) {
    std::filesystem::create_directories(file.parent_path());
    Platform::writeFileAtomically(file, "secret");
  }
  Vorna::AppDelegate delegate;
  delegate.launch();
  // Checked before the loop is pumped: the removal has to happen inside launch itself, not in a
  // task it starts.
  EXPECT_FALSE(std::filesystem::exists(preview));
  EXPECT_FALSE(std::filesystem::exists(partial));
  f.loop.runUntilIdle();
  delegate.applicationWillTerminate();
  f.loop.runUntilIdle();
}

TEST(AppDelegate, aFailedFirstSyncIsLoggedAndShowsNothing) {
  LaunchFixture f;
  // Set before launch, since the first sync runs during the pump that follows.
  f.fakes.sync->syncThrows = true;
  Vorna::AppDelegate delegate;
  delegate.launch();
  f.loop.runUntilIdle();
  // The failure must not reach the user: the shared warning stays empty, and the log is the one
  // place where this test expects it.
  EXPECT_FALSE(Platform::Shared(SharedKeys::warning).value().has_value());
  bool logged = false;
  // The level filter lets other AppLaunch entries pass. The flag is needed because the loop alone
  // would succeed with no error entry at all. The expected text has <private> where the error's
  // detail would stand.
  for (const auto& entry : f.logs.entries("AppLaunch")) {
    if (entry.level == Platform::LogLevel::error) {
      EXPECT_EQ(entry.message, "First sync failed: <private>");
      logged = true;
    }
  }
  EXPECT_TRUE(logged);
  delegate.applicationWillTerminate();
  f.loop.runUntilIdle();
}

namespace {

// Builds an open inbox task with a fixed creation date. The title is made from fields.id because
// id has been moved from by then: "slow" gives "Task slow".
ZelCore::TaskDo inboxTask(std::string id) {
  ZelCore::TaskDo::Fields fields;
  fields.id = std::move(id);
  fields.projectID = fields.sectionID = "inbox";
  fields.title = "Task " + fields.id;
  fields.creationDate = Platform::Date(700'000'000);
  return ZelCore::TaskDo(std::move(fields));
}

}  // namespace

// The end after the event loop, on the live pools: a slow write runs on the store and another is
// queued behind it; both are in the store file once the queued work is finished, before the pools
// would stop.
TEST(AppDelegate, theExitFinishesTheWritesQueuedOnTheStore) {
  Platform::SharedTesting::TemporaryHome home;
  // A reminder centre whose wait sleeps on a clock nobody moves, made before the scope so that its
  // wait does not hold the scope's values.
  Platform::UserNotificationCenterConfiguration reminders;
  reminders.presenter = std::make_shared<Platform::RecordingNotificationPresenter>();
  reminders.now = [] { return Platform::Date(700'000'000); };
  reminders.clock = std::make_shared<Platform::TestClock>();
  const auto notifications = Vorna::NotificationManager::make(Platform::UserNotificationCenter::make(std::move(reminders)));
  // The reader further down makes its container with the same argument, so both work on the same
  // store file.
  auto db = std::make_shared<Vorna::ModelActorDatabase>(Vorna::ModelActorDatabaseContainer::makeContainer(false));
  auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
  values.set<Vorna::SwiftDataKey>(db);
  values.set<Vorna::NotificationManagerProvider>(notifications);
  values.set<Platform::DateKey>(Platform::DateGenerator([] { return Platform::Date(700'000'000); }));
  values.set<Vorna::SyncManagerKey>(std::make_shared<Vorna::Testing::RecordingSyncManager>());
  const Platform::DependencyScope scope{values};
  // The sleep keeps the store's executor busy for 300 ms, so the second write is still waiting
  // behind this one when finishQueuedWork is called.
  auto slow = Platform::spawn(db->executor(), db->run([](Platform::ModelContext& context) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto record = Vorna::SDTaskDo::initFromTaskDo(inboxTask("slow"));
    context.insert(record);
    context.save();
  }));
  auto queued = Platform::spawn(db->executor(), db->addTask(inboxTask("queued")));
  // Nothing before this call waits for either write, so finding both afterwards is down to this
  // call alone.
  Vorna::AppDelegate::finishQueuedWork();
  {
    // What the file holds now, read beside the program's own connection.
    Platform::TestMainLoop loop;
    // A database with a container of its own has to read from the file; asking db could be
    // answered from what its context holds in memory.
    Vorna::ModelActorDatabase reader(Vorna::ModelActorDatabaseContainer::makeContainer(false));
    EXPECT_TRUE(loop.runToCompletion(reader.fetchTask("slow")).has_value());
    EXPECT_TRUE(loop.runToCompletion(reader.fetchTask("queued")).has_value());
  }
  while (!slow.isFinished() || !queued.isFinished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
