// The program as the desktop ends it: the real binary, with a ticked box whose completion still
// waits, gets SIGTERM (logout, shutdown, `kill`); it quits through its own quit path and the
// completion is in the store afterwards.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"
#include "app/Tests/Navigation/ProgramPath.hpp"
#include "app/Tests/Navigation/StoredInboxTask.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/TestSupport/TemporaryFolder.hpp"

namespace Vorna {
namespace {

using Platform::Testing::TemporaryFolder;
using Testing::programPath;
using Testing::storedInboxTask;

// Opens a fresh container for the read, so the answer comes from what the program left in the
// store and not from an object the test still holds.
std::optional<ZelCore::TaskDo> storedCopy(const std::string& id) {
  Platform::TestMainLoop loop;
  ModelActorDatabase db(ModelActorDatabaseContainer::makeContainer(false));
  return loop.runToCompletion(db.fetchTask(id));
}

TEST(ProgramQuit, SigtermStoresTheCompletionThatStillWaits) {
  ASSERT_TRUE(std::filesystem::exists(programPath()));
  Platform::SharedTesting::TemporaryHome home;
  {
    // The block ends this loop and database before the program opens the same store.
    Platform::TestMainLoop loop;
    ModelActorDatabase db(ModelActorDatabaseContainer::makeContainer(false));
    loop.runToCompletion(db.addTask(storedInboxTask("T1")));
  }
  // The temporary stream closes at the end of the statement, so the settings are fully written
  // before the program starts.
  std::ofstream(home.path() / "settings.json") << R"({"finishedOnboarding": true})";
  TemporaryFolder runtime;
  TemporaryFolder xdgData;
  TemporaryFolder xdgConfig;
  // The XDG rules want a runtime folder that its owner alone can access.
  std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);

  QProcess program;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VORNA_HOME", QString::fromStdString(home.path().string()));
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
  environment.insert("XDG_DATA_HOME", QString::fromStdString(xdgData.path().string()));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(xdgConfig.path().string()));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  // The id of the task stored above, which is also the one read back at the end.
  environment.insert("VORNA_QUIT_PROBE", "T1");
  program.setProcessEnvironment(environment);
  program.setProgram(QString::fromStdString(programPath().string()));
  // Keeps error output away from the text searched for the marker, and leaves it available for the
  // failure messages.
  program.setProcessChannelMode(QProcess::SeparateChannels);
  program.setReadChannel(QProcess::StandardOutput);
  program.start();
  ASSERT_TRUE(program.waitForStarted(30'000));

  QByteArray output;
  const QDeadlineTimer deadline(90'000);
  // Ends on the marker, on the program's exit or after 90 seconds. The output is accumulated
  // because the marker may arrive split over two reads; the short wait lets the other two
  // conditions be checked again.
  while (!output.contains("completion waiting") && program.state() == QProcess::Running && !deadline.hasExpired()) {
    program.waitForReadyRead(100);
    output += program.readAllStandardOutput();
  }
  ASSERT_TRUE(output.contains("completion waiting")) << program.readAllStandardError().toStdString();

  program.terminate();  // SIGTERM
  // The store is read back once the process is gone, so nothing it writes while quitting is
  // missed.
  ASSERT_TRUE(program.waitForFinished(60'000));
  // Qt reports a process killed by a signal as CrashExit, so NormalExit shows that SIGTERM was
  // handled and did not just end the program.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

  const auto task = storedCopy("T1");
  ASSERT_TRUE(task);
  EXPECT_TRUE(task->completionDate.has_value());
  // Completing moves the task out of the inbox, so the date and the project must both have reached
  // the store.
  EXPECT_EQ(task->projectID, "completed");
}

}  // namespace
}  // namespace Vorna
