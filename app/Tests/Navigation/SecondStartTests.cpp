// The program as the desktop runs it for a link: an instance runs here, in the test process, wired
// as main() wires it, and the real binary is started as a later start with the link.

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/Sync/SyncManager.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/VornaMacOSApp.hpp"
#include "app/Tests/Navigation/ShellFakes.hpp"
#include "app/Tests/Onboarding/ViewHarness.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/SingleInstance/SingleInstance.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"
#include "platform/TestSupport/TemporaryFolder.hpp"

namespace Vorna {
namespace {

using Platform::Testing::ScopedEnvironment;
using Platform::Testing::TemporaryFolder;
using Testing::harness;

// The program beside this test program in the build folder.
std::filesystem::path programPath() { return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vorna"; }

ZelCore::TaskDo storedTask(std::string id) {
  ZelCore::TaskDo::Fields fields;
  fields.id = std::move(id);
  fields.projectID = fields.sectionID = "inbox";
  fields.title = "Stored " + fields.id;
  fields.creationDate = Platform::Date(600'000'000);
  return ZelCore::TaskDo(std::move(fields));
}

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
    values.set<SwiftDataKey>(db);
    return values;
  }()};
  std::optional<Platform::SingleInstance::Claim> claim;
  std::unique_ptr<VornaApp> app;

  explicit RunningInstance(bool finishedOnboarding) {
    loadEnglishStrings();
    Platform::Shared(SharedKeys::finishedOnboarding).set(finishedOnboarding);
    loop.runToCompletion(db->addTask(storedTask("T1")));
    loop.runToCompletion(db->addProject(
        ZelCore::Project("", false, "", std::nullopt, "", "", "P1", 0, false, false, "", {}, "Project one")));
  }
  ~RunningInstance() {
    if (app) app->mainWindow().hide();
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

  // The exit status of the program started with `arguments` while this instance keeps serving;
  // with `load` false the instance's own work (the first local load too) waits meanwhile.
  int laterStart(const QStringList& arguments, bool load = true) {
    QProcess process;
    process.setProgram(QString::fromStdString(programPath().string()));
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    const QDeadlineTimer deadline(60'000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (load) loop.runUntilIdle();
    }
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
      return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  }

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

  EXPECT_EQ(running.laterStart({"kobrant://task-editor?id=T1"}), 0);
  running.settle();
  EXPECT_EQ(running.selectedTask(), "T1");
  EXPECT_EQ(running.page(), Panel(Panel::Kind::today));

  EXPECT_EQ(running.laterStart({"kobrant://project?id=P1"}), 0);
  running.settle();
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

  // Nothing but the window brought forward; a link without a route changes nothing.
  EXPECT_EQ(running.laterStart({}), 0);
  EXPECT_EQ(running.laterStart({"kobrant://settings"}), 0);
  running.settle();
  EXPECT_EQ(running.page(), Panel::project("P1"));
  EXPECT_EQ(running.newTaskIDs().size(), 1u);

  // Text that is no link is refused, and the later start says so.
  EXPECT_EQ(running.laterStart({"no link at all"}), 1);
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
  for (const char* link : {"kobrant://task-editor?id=T1", "kobrant://project?id=P1", "kobrant://quick-add-inbox"}) {
    SCOPED_TRACE(link);
    EXPECT_EQ(running.laterStart({link}), 0);
    running.settle();
  }
  EXPECT_EQ(running.selectedTask(), std::nullopt);
  EXPECT_EQ(running.page(), Panel(Panel::Kind::today));
  EXPECT_TRUE(running.newTaskIDs().empty());
  int dropped = 0;
  for (const auto& entry : logs.entries("DeepLink")) dropped += entry.message.find("onboarding") != std::string::npos;
  EXPECT_EQ(dropped, 4);
}

}  // namespace
}  // namespace Vorna
