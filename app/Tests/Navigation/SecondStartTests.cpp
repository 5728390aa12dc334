// The program as the desktop runs it for a link: an instance runs here, in the test process, wired
// as main() wires it, and the real binary is started as a later start with the link.

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/Storage/StorageClient.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/Sync/SyncCloud.hpp"
#include "app/Tests/Data/Sync/SyncFakes.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "app/Sources/Data/Sync/SyncManager.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/MainWindow/MainWindow.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Sources/Utils/ImageCacheKey.hpp"
#include "app/Sources/VornaMacOSApp.hpp"
#include "app/Tests/Navigation/ProgramPath.hpp"
#include "app/Tests/Navigation/ShellFakes.hpp"
#include "app/Tests/Navigation/StoredInboxTask.hpp"
#include "app/Tests/Onboarding/ViewHarness.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/ImageCache/ImageCache.hpp"
#include "platform/Intents/WidgetCenter.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/SingleInstance/SingleInstance.hpp"
#include "platform/TestSupport/ForeignListener.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"
#include "platform/TestSupport/TemporaryFolder.hpp"

namespace Vorna {
namespace {

using Platform::Testing::ForeignListener;
using Platform::Testing::ScopedEnvironment;
using Platform::Testing::TemporaryFolder;
using Testing::harness;
using Testing::programPath;
using Testing::storedInboxTask;

// A signed-out program's cloud: nothing is held there, every write is taken.
struct SilentTaskCloud final : TaskFirestoreClient {
  Platform::Async<void> uploadTask(ZelCore::TaskDo) const override { co_return; }
  Platform::Async<std::optional<ZelCore::TaskDo>> fetchTask(std::string) const override { co_return std::nullopt; }
  Platform::Async<void> deleteTask(std::string) const override { co_return; }
};
struct SilentStreakCloud final : StreakFirestoreClient {
  Platform::Async<void> uploadStreak(Streak) const override { co_return; }
  Platform::Async<void> uploadDailyProgress(DailyProgress) const override { co_return; }
};
struct SilentUserCloud final : UserInfoFirestoreClient {
  Platform::Async<void> uploadUserInfo(UserInfo) const override { co_return; }
};
struct SilentStorage final : StorageClient {
  Platform::Async<void> deleteObject(std::string) const override { co_return; }
};

// The running instance: the real local store (in memory) and the real first local load, the other
// services recorded; the single instance of the data folder, its lines handled as main() does.
struct RunningInstance {
  Platform::SharedTesting::TemporaryHome home;
  TemporaryFolder runtime;
  TemporaryFolder xdgData;
  TemporaryFolder xdgConfig;
  ScopedEnvironment environment{{"XDG_RUNTIME_DIR", runtime.path().c_str()},
                                {"XDG_DATA_HOME", xdgData.path().c_str()},
                                {"XDG_CONFIG_HOME", xdgConfig.path().c_str()}};
  Platform::TestMainLoop loop;
  Testing::ShellFakes fakes;
  std::shared_ptr<ModelActorDatabase> db = std::make_shared<ModelActorDatabase>(
      Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    fakes.install(values);
    values.set<SyncManagerKey>(SyncManager::live());
    values.set<SyncCloudKey>(std::make_shared<SyncTesting::RecordingCloud>(std::make_shared<SyncTesting::CallLog>()));
    // The first sync starts the maintenance loop and the archive warm-up; their waits stay pending.
    values.set<Platform::ContinuousClockKey>(std::make_shared<Platform::TestClock>());
    // Made here, outside any task: the first sync's event reminders read the centre, and one made
    // lazily inside that task would keep the task's dependencies (and so itself) alive.
    values.set<NotificationManagerProvider>(NotificationManagerProvider::testValue());
    values.set<SwiftDataKey>(db);
    values.set<ImageCacheKey>(ImageCacheKey::liveValue());
    values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient{
        .taskClient = std::make_shared<SilentTaskCloud>(), .streakClient = std::make_shared<SilentStreakCloud>(),
        .userClient = std::make_shared<SilentUserCloud>()}));
    values.set<StorageClientKey>(std::make_shared<SilentStorage>());
    values.set<Platform::WidgetCenterKey>(std::make_shared<Platform::WidgetCenter>());
    return values;
  }()};
  std::optional<Platform::SingleInstance::Claim> claim;
  std::unique_ptr<VornaApp> app;

  explicit RunningInstance(bool finishedOnboarding) {
    loadEnglishStrings();
    Platform::Shared(SharedKeys::finishedOnboarding).set(finishedOnboarding);
    loop.runToCompletion(db->addTask(storedInboxTask("T1")));
    loop.runToCompletion(db->addProject(
        ZelCore::Project("", false, "", std::nullopt, "", "", "P1", 0, false, false, "", {}, "Project one")));
  }
  ~RunningInstance() {
    if (app) app->mainWindow().hide();
    // The loop and the warm-up the first sync started wait on the test clock: end them here.
    loop.runToCompletion(Platform::Dependency<SyncManagerKey>{}()->setMaintenanceActivityMode(
        SyncMaintenanceActivityMode::inactive, std::numeric_limits<std::uint64_t>::max()));
    settle();
    app.reset();
    settle();
  }

  // Starts as main() does, with `link` on the command line; the first local load waits for `settle`.
  void start(const std::string& link = {}) {
    claim = Platform::SingleInstance::claim(Platform::AppPaths::dataDirectory(), link);
    ASSERT_EQ(claim->outcome, Platform::SingleInstance::Outcome::first);
    app = std::make_unique<VornaApp>();
    claim->instance->onLine([this](const std::string& line) {
      app->raiseMainWindow();
      if (!line.empty()) app->openLink(line);
    });
    if (!link.empty()) app->openLink(link);
    app->start();
    QCoreApplication::processEvents();
  }

  void settle() {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::processEvents();
      loop.runUntilIdle();
      harness().settle();
    }
  }

  // The exit statuses of the program started once with each of `starts`, all at once, while this
  // instance keeps serving; with `load` false the instance's own work (the first local load too)
  // waits meanwhile.
  std::vector<int> laterStarts(const std::vector<QStringList>& starts, bool load = true) {
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const auto& arguments : starts) {
      auto& process = *processes.emplace_back(std::make_unique<QProcess>());
      process.setProgram(QString::fromStdString(programPath().string()));
      process.setArguments(arguments);
      process.setProcessChannelMode(QProcess::ForwardedChannels);
      process.start();
    }
    auto running = [&] {
      return std::any_of(processes.begin(), processes.end(),
                         [](const auto& process) { return process->state() != QProcess::NotRunning; });
    };
    const QDeadlineTimer deadline(90'000);
    while (running() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (load) loop.runUntilIdle();
    }
    std::vector<int> statuses;
    for (auto& process : processes) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished();
        statuses.push_back(-1);
      } else {
        statuses.push_back(process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2);
      }
    }
    return statuses;
  }
  int laterStart(const QStringList& arguments, bool load = true) { return laterStarts({arguments}, load).front(); }

  std::vector<std::string> newTaskIDs() const {
    std::vector<std::string> ids;
    for (const auto& task : Platform::Shared(SharedKeys::allTasks).value()) {
      if (task.id != "T1") ids.push_back(task.id);
    }
    return ids;
  }
  Panel page() const { return Platform::Shared(SharedKeys::selectedPage).value(); }
  std::optional<std::string> selectedTask() const { return Platform::Shared(SharedKeys::selectedTask).value(); }
};

TEST(SecondStart, LinksOfLaterStartsOpenAPageOrATaskOrAddATask) {
  ASSERT_TRUE(std::filesystem::exists(programPath()));
  RunningInstance running(true);
  running.start();
  running.settle();

  // Started together, as a busy desktop might.
  EXPECT_THAT(running.laterStarts({{"kobrant://task-editor?id=T1"}, {"kobrant://project?id=P1"}}), ::testing::Each(0));
  running.settle();
  EXPECT_EQ(running.selectedTask(), "T1");
  EXPECT_EQ(running.page(), Panel::project("P1"));

  EXPECT_EQ(running.laterStart({"kobrant://quick-add-inbox"}), 0);
  running.settle();
  const auto added = running.newTaskIDs();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(running.selectedTask(), added.front());
  EXPECT_EQ(running.page(), Panel::project("P1"));
  const auto task = running.loop.runToCompletion(running.db->fetchTask(added.front()));
  ASSERT_TRUE(task);
  EXPECT_EQ(task->projectID, "inbox");
  EXPECT_FALSE(task->startDate);
  EXPECT_THAT(running.fakes.log->take(), ::testing::Contains("track Task Created From Control"));

  // Nothing but the window brought forward; a link without a route changes nothing; text that is
  // no link is refused, and the later start says so.
  EXPECT_THAT(running.laterStarts({{}, {"kobrant://settings"}, {"no link at all"}}), ::testing::ElementsAre(0, 0, 1));
  running.settle();
  EXPECT_EQ(running.page(), Panel::project("P1"));
  EXPECT_EQ(running.newTaskIDs().size(), 1u);
}

// The desktop's close hides the window and the program runs on; a later start or a link shows it
// again; the application's quit (Ctrl+Q, the session's end) is not held up by it.
TEST(SecondStart, AWindowClosedFromTheDesktopComesBackWithALaterStartOrALink) {
  RunningInstance running(true);
  running.start();
  running.settle();
  auto& window = running.app->mainWindow();
  ASSERT_TRUE(window.isVisible());
  ASSERT_NE(window.windowHandle(), nullptr);
  // As the title bar's close button asks: the close is refused and the window hidden, so nothing
  // ends the program.
  EXPECT_FALSE(window.windowHandle()->close());
  running.settle();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.reportedVisibility(), false);

  EXPECT_EQ(running.laterStart({}), 0);
  running.settle();
  EXPECT_TRUE(window.isVisible());

  EXPECT_FALSE(window.windowHandle()->close());
  running.settle();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(running.laterStart({"kobrant://project?id=P1"}), 0);
  running.settle();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(running.page(), Panel::project("P1"));

  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
  EXPECT_TRUE(quit.isAccepted());
  EXPECT_FALSE(window.isVisible());
}

TEST(SecondStart, AtAColdStartLinksWaitForTheFirstLocalLoad) {
  RunningInstance running(true);
  running.start("kobrant://task-editor?id=T1");
  // Handed over before the instance has loaded anything: kept until the load is done.
  EXPECT_EQ(running.laterStart({"kobrant://project?id=P1"}, false), 0);
  EXPECT_EQ(running.selectedTask(), std::nullopt);
  EXPECT_EQ(running.page(), Panel(Panel::Kind::today));

  running.settle();
  EXPECT_EQ(running.selectedTask(), "T1");
  EXPECT_EQ(running.page(), Panel::project("P1"));
}

TEST(SecondStart, LinksDuringOnboardingAreDroppedAndLogged) {
  RunningInstance running(false);
  Platform::LogRecorder logs;
  running.start("kobrant://quick-add-inbox");
  running.settle();
  EXPECT_THAT(running.laterStarts({{"kobrant://task-editor?id=T1"}, {"kobrant://project?id=P1"},
                                   {"kobrant://quick-add-inbox"}}),
              ::testing::Each(0));
  running.settle();
  EXPECT_EQ(running.selectedTask(), std::nullopt);
  EXPECT_EQ(running.page(), Panel(Panel::Kind::today));
  EXPECT_TRUE(running.newTaskIDs().empty());
  int dropped = 0;
  for (const auto& entry : logs.entries("DeepLink")) dropped += entry.message.find("onboarding") != std::string::npos;
  EXPECT_EQ(dropped, 4);
}

// Another user on the machine listens where a later start looks for the running program, and
// answers "ok" to anything, as a taker of links would.
TEST(SecondStart, ALaterStartHandsNoLinkToAnotherUsersListener) {
  if (!ForeignListener::possible()) GTEST_SKIP() << "only root can listen as another user";
  RunningInstance running(true);  // not started: no program of ours listens
  ForeignListener foreign(Platform::SingleInstance::socketPath(Platform::AppPaths::dataDirectory()));
  ASSERT_TRUE(foreign.listening());
  EXPECT_EQ(running.laterStart({"kobrant://task-editor?id=T1"}), 1);  // "Vorna is running but not answering"
  EXPECT_EQ(foreign.received(), "");
}

// The session's runtime folder is another user's (as a folder in the shared temporary one can
// be): the socket goes into the data folder instead, where the running program answers.
TEST(SecondStart, ARuntimeFolderOfAnotherUserIsNotUsed) {
  if (!ForeignListener::possible()) GTEST_SKIP() << "only root can make a folder of another user";
  RunningInstance running(true);
  const TemporaryFolder shared;
  ASSERT_EQ(::chown(shared.path().c_str(), ForeignListener::foreignUser, ForeignListener::foreignGroup), 0);
  const ScopedEnvironment environment{{"XDG_RUNTIME_DIR", shared.path().c_str()}};
  const auto name = Platform::SingleInstance::socketPath(Platform::AppPaths::dataDirectory()).filename();
  ForeignListener foreign(shared.path() / name);
  ASSERT_TRUE(foreign.listening());

  running.start();
  running.settle();
  EXPECT_EQ(running.laterStart({"kobrant://task-editor?id=T1"}), 0);
  running.settle();
  EXPECT_EQ(running.selectedTask(), "T1");
  EXPECT_EQ(foreign.received(), "");
}

}  // namespace
}  // namespace Vorna
