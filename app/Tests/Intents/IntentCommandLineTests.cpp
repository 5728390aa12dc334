// The `vorna intent` verbs: what the command line takes, and the program itself run as a child,
// headless, once on its own and once handing its request to an instance running here.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Intents/IntentCommandLine.hpp"
#include "app/Tests/Intents/IntentTestSupport.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/SingleInstance/SingleInstance.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"
#include "platform/TestSupport/TemporaryFolder.hpp"

namespace Vorna {
namespace {

using Platform::IntentRequest;
using Strings = std::vector<std::string>;

TEST(IntentCommandLineWords, ReadTheVerbsAndTheirOptions) {
  struct Case {
    Strings words;
    std::string line;  // the request, or "" for a usage error
    bool json = false;
    bool ask = false;
  };
  // Both spellings, `--title Call` and `--title=Call`, must give the same request. Repeated `--id`
  // options gather into one list in the order given, and spaces inside a value are kept for the
  // intent to trim. A flag such as `--json` takes no value, and `--ask` excludes `--title`. The
  // last title already fills maximumBytes, so the JSON around it takes the request past the limit.
  const Case cases[] = {
      {{"add-task", "--title", "Call", "--notes", " n ", "--project", "P1", "--json"},
       R"({"verb":"add-task","title":"Call","notes":" n ","project":"P1"})", true},
      {{"add-task", "--title=Call"}, R"({"verb":"add-task","title":"Call"})"},
      {{"add-task", "--title", ""}, R"({"verb":"add-task","title":""})"},  // the intent refuses it
      {{"add-task", "--ask"}, R"({"verb":"add-task","title":""})", false, true},
      {{"projects"}, R"({"verb":"projects"})"},
      {{"sections", "--id", "A", "--id=B"}, R"({"verb":"sections","ids":["A","B"]})"},
      {{"task-lists", "--search", " work "}, R"({"verb":"task-lists","search":" work "})"},
      {{"tasks", "--id", "T1"}, R"({"verb":"tasks","ids":["T1"]})"},
      {{}, ""},
      {{"delete"}, ""},
      {{"add-task"}, ""},
      {{"add-task", "--ask", "--title", "x"}, ""},
      {{"add-task", "--title"}, ""},
      {{"add-task", "--json=yes", "--title", "x"}, ""},
      {{"add-task", "--title", "x", "--id", "y"}, ""},
      {{"projects", "--id", "A", "--search", "b"}, ""},
      {{"projects", "--title", "x"}, ""},
      {{"tasks", "--search", "x"}, ""},
      {{"projects", "extra"}, ""},
      {{"add-task", "--title", std::string(IntentRequest::maximumBytes, 'x')}, ""},
  };
  for (const auto& c : cases) {
    const auto command = IntentCommandLine::parse(c.words);
    // front() needs at least one word, so the row without words gets its own label. The count
    // tells rows with the same verb apart: `add-task --title` shows as "add-task …2".
    const std::string shown = c.words.empty() ? "(none)" : c.words.front() + " …" + std::to_string(c.words.size());
    if (c.line.empty()) {
      EXPECT_FALSE(command.has_value()) << shown;
      continue;
    }
    // An assertion, not an expectation: the lines below read the parsed value, and there is none
    // when parsing failed.
    ASSERT_TRUE(command.has_value()) << shown << ": " << command.error();
    EXPECT_EQ(command->request.line(), c.line);
    EXPECT_EQ(command->json, c.json);
    EXPECT_EQ(command->ask, c.ask);
  }
}

struct Run {
  // Stays -1 when the program could not be started and becomes -2 after a crash; a normal end
  // gives the exit code, which on Linux is not negative.
  int status = -1;
  std::string out;
  std::string err;
};

std::filesystem::path programPath() {
  // Linux gives the running test's own path through /proc, so the program is looked for beside the
  // test binary, whatever the working directory is.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vorna";
}

// Runs `vorna intent WORDS…` with its data in `home`, serving this process's events (and its
// running instance, when there is one) until it ends.
Run runIntent(const std::filesystem::path& home, const Strings& words, Platform::TestMainLoop* loop = nullptr) {
  QProcess process;
  process.setProgram(QString::fromStdString(programPath().string()));
  QStringList arguments{QStringLiteral("intent")};
  for (const auto& word : words) arguments << QString::fromStdString(word);
  process.setArguments(arguments);
  // The child inherits this process's environment, including the fixture's XDG_RUNTIME_DIR, and
  // differs only in its data folder and in having no display to open.
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("VORNA_HOME"), QString::fromStdString(home.string()));
  for (const auto* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QString::fromLatin1(name));
  process.setProcessEnvironment(environment);
  process.start();
  if (!process.waitForStarted(10000)) return {};
  // One long wait would stall a child that is itself waiting for an answer from this process.
  // Short turns let Qt deliver events, then let the loop finish the work those events began.
  while (process.state() != QProcess::NotRunning) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (loop != nullptr) loop->runUntilIdle();
    process.waitForFinished(10);
  }
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
          process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

struct IntentProgram : testing::Test {
  Platform::Testing::TemporaryFolder runtime;
  // Declared after `runtime` because it reads that folder's path; it therefore also ends before
  // the folder does.
  Platform::Testing::ScopedEnvironment environment{{"XDG_RUNTIME_DIR", runtime.path().c_str()}};
  IntentProgram() {
    // Qt refers to argc and argv for as long as the application object lives, so they are static
    // like the object itself.
    static int argc = 1;
    static char name[] = "IntentProgramTests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object at a time: an existing one is reused, and otherwise the
    // first test makes one that later tests share.
    if (QCoreApplication::instance() == nullptr) static QCoreApplication application(argc, argv);
    loadEnglishStrings();
  }
};

TEST_F(IntentProgram, WithNothingRunningTheCommandOpensTheStoreItself) {
  ASSERT_TRUE(std::filesystem::exists(programPath()));
  Platform::Testing::TemporaryFolder home;
  const auto inbox = R"({"id":"inbox","title":"Inbox","colorHex":")";

  auto listed = runIntent(home.path(), {"projects"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_TRUE(listed.out.starts_with(inbox)) << listed.out;
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 1);

  const auto empty = runIntent(home.path(), {"sections"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");

  // No project is named, here or in the next command, and the JSON below shows that such a task
  // lands in the inbox. The title comes back trimmed.
  const auto added = runIntent(home.path(), {"add-task", "--title", "  Call the bank "});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.out, "Task “Call the bank” added.\n");
  const auto asJson = runIntent(home.path(), {"add-task", "--title", "Pay", "--json"});
  EXPECT_EQ(asJson.status, 0) << asJson.err;
  EXPECT_TRUE(asJson.out.ends_with(R"(","title":"Pay","projectName":"Inbox","subtitle":"Inbox"})"
                                   "\n"))
      << asJson.out;
  // Each command is a process of its own, so finding both tasks here shows that they were kept on
  // disk.
  const auto tasks = runIntent(home.path(), {"tasks"});
  EXPECT_EQ(std::count(tasks.out.begin(), tasks.out.end(), '\n'), 2) << tasks.out;
  EXPECT_NE(tasks.out.find(R"("title":"Call the bank")"), std::string::npos);

  struct Failure {
    Strings words;
    int status;
    std::string firstLine;
  };
  // The first two rows parse and are refused by the intent; the other two fail on the command
  // line's own rules, the last because 70 × 1024 = 71680 bytes is more than 64 KiB (65536).
  const Failure failures[] = {
      {{"add-task", "--title", "Plan", "--project", "completed"}, 1, "vorna: The project could not be found.\n"},
      {{"add-task", "--title", " \n "}, 1, "vorna: The title cannot be empty.\n"},
      {{"tasks", "--search", "x"}, 1, "vorna: '--search' is not an option of tasks\n"},
      {{"add-task", "--title", std::string(70 * 1024, 'x')}, 1, "vorna: the request is longer than 64 KiB\n"},
  };
  for (const auto& f : failures) {
    const auto run = runIntent(home.path(), f.words);
    EXPECT_EQ(run.status, f.status) << f.firstLine;
    // Keeps the text up to and including the first newline, as more may follow it. Without a
    // newline, npos + 1 wraps to 0 and the empty result fails the comparison.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), f.firstLine);
    EXPECT_EQ(run.out, "");
  }
  const auto after = runIntent(home.path(), {"tasks"});
  EXPECT_EQ(after.out, tasks.out) << "a refused request writes nothing";
}

TEST_F(IntentProgram, ARunningInstanceRunsTheRequestOnItsOwnStore) {
  Testing::IntentStore running;
  running.add(Testing::project("P-work", "Work", 0));
  // The same folder is claimed here and given to the child as its data folder, so that both mean
  // the same instance.
  const auto data = Platform::AppPaths::dataDirectory();
  auto claim = Platform::SingleInstance::claim(data, "", std::chrono::milliseconds(1000));
  ASSERT_EQ(claim.outcome, Platform::SingleInstance::Outcome::first);
  int requests = 0;
  // Called while runIntent processes events. The answer is moved on, to be given once the store's
  // work has run on `running.loop`, which is why the runs below pass that loop.
  claim.instance->onIntent([&](const std::string& request, Platform::SingleInstance::Answer answer) {
    ++requests;
    Platform::withDependencies(
        [&](Platform::DependencyValues& d) {
          // Pins the date, so the stored task's creation date can be compared exactly below.
          d.set<Platform::DateKey>(Platform::DateGenerator::constant(Testing::intentNow));
          // The running program's store is its dependency too: the upload marks the task there.
          d.set<SwiftDataKey>(running.db);
        },
        [&] { IntentCommandLine::answer(request, running.db, std::move(answer)); });
  });

  const auto listed = runIntent(data, {"task-lists", "--search", "WORK"}, &running.loop);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            R"({"id":"task-list.project.P-work","title":"Work","colorHex":"54CE44","icon":"folder","isToday":false,"projectID":"P-work"})"
            "\n");

  const auto added = runIntent(data, {"add-task", "--title", "Call the bank", "--project", "P-work"}, &running.loop);
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.out, "Task “Call the bank” added.\n");
  const auto stored = running.storedTasks();
  ASSERT_EQ(stored.size(), 1u) << "the running instance's store took the task";
  EXPECT_EQ(stored.front().projectID, "P-work");
  EXPECT_EQ(stored.front().creationDate, Testing::intentNow);

  const auto refused = runIntent(data, {"add-task", "--title", "Plan", "--project", "P-gone"}, &running.loop);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "vorna: The project could not be found.\n");
  EXPECT_EQ(running.storedTasks().size(), 1u);
  // All three commands came through the handler, the refused one included, so none of them fell
  // back to opening the store itself.
  EXPECT_EQ(requests, 3);
}

}  // namespace
}  // namespace Vorna
