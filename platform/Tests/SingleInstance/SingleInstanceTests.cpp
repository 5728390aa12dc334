/*
 * Exercises the rule that one data folder has one running program, with real sockets, lock files
 * and folders in temporary places. The first claim on a folder wins; a later one sends its line
 * over the socket and learns whether it was handed over, refused or not answered. The running
 * instance answers from the event loop of the main thread, so a later start that expects an answer
 * runs on a second thread while events are pumped here. The fixture points XDG_RUNTIME_DIR at a
 * temporary folder, so the sockets stay apart from those of the real session.
 */
#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log/LogRecorder.hpp"
#include "platform/SingleInstance/SingleInstance.hpp"
#include "platform/TestSupport/ForeignListener.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"
#include "platform/TestSupport/TemporaryFolder.hpp"

namespace Platform {
namespace {

using namespace std::chrono_literals;
using Outcome = SingleInstance::Outcome;
using Testing::ForeignListener;
using Testing::ScopedEnvironment;
using Testing::TemporaryFolder;

// Built on first use and shared by the tests, since Qt allows one application object at a time.
// `argc` and `argv` are static because QCoreApplication keeps referring to them for as long as it
// lives.
QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "SingleInstanceTests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Runs `work` on its own thread, as another process would, while this thread serves the events of
// the running instance.
template <class Result>
Result whileServing(std::function<Result()> work) {
  // Only the flag is atomic. `result` is written before `done` is set and read after the join, so
  // the two threads never touch it at the same time. `work` must not throw: an exception leaving
  // the thread would end the whole test program.
  std::atomic<bool> done = false;
  Result result{};
  std::thread other([&] {
    result = work();
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  other.join();
  QCoreApplication::processEvents();  // the handler calls queued behind the answer
  return result;
}

// What a connection that writes `bytes` is answered.
std::string answerTo(const std::filesystem::path& socketPath, const std::string& bytes) {
  // Runs on the second thread, which has no event loop, so each stage uses the blocking waitFor
  // calls. The socket is created here because a Qt socket belongs to the thread that made it.
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socketPath.string()));
  if (!socket.waitForConnected(2000)) return "<no connection>";
  socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
  socket.waitForBytesWritten(2000);
  // Collects until the other side closes or 3 seconds pass without new bytes. An answer that comes
  // later than that would be lost, so the instance's own time-out has to be shorter. The read
  // after the loop takes what arrived together with the close.
  QByteArray answer;
  while (socket.waitForReadyRead(3000)) answer.append(socket.readAll());
  answer.append(socket.readAll());
  return answer.toStdString();
}

// Gives each test a fresh runtime folder, a fresh data folder and an empty list of received lines.
class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() { application(); }

  // Makes the main thread the running instance and records the lines it receives. The caller has
  // to keep the returned claim, because dropping its instance ends the listening. The checks are
  // EXPECT and not ASSERT, as an ASSERT cannot be used in a function that returns a value; hence
  // the extra test before the handler is set.
  SingleInstance::Claim claimFirst() {
    auto claim = SingleInstance::claim(data_.path(), "", 500ms);
    EXPECT_EQ(claim.outcome, Outcome::first);
    EXPECT_TRUE(claim.instance);
    if (claim.instance) claim.instance->onLine([this](const std::string& line) { received_.push_back(line); });
    return claim;
  }
  // A claim blocks until it is answered. Called directly on this thread it would hold up the very
  // event loop that has to answer it, and would end in a time-out.
  Outcome startAgain(const std::string& line, const std::filesystem::path& data) {
    return whileServing<Outcome>([&] { return SingleInstance::claim(data, line, 1000ms).outcome; });
  }

  TemporaryFolder runtime_;
  TemporaryFolder data_;
  // Declared after `runtime_`, whose path it reads while being built. Members go in reverse order,
  // so the variable is restored before the folder it names is removed.
  ScopedEnvironment environment_{{"XDG_RUNTIME_DIR", runtime_.path().c_str()}};
  std::vector<std::string> received_;
};

TEST_F(SingleInstanceTest, FirstStartListensAndLaterStartsHandTheirLineOver) {
  const auto first = claimFirst();
  const auto socket = SingleInstance::socketPath(data_.path());
  EXPECT_EQ(socket.parent_path(), runtime_.path());
  struct stat info{};
  ASSERT_EQ(::stat(socket.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is the user's alone";

  EXPECT_EQ(startAgain("kobrant://today", data_.path()), Outcome::handedOver);
  // A start without a link still counts as handed over, and the running instance hears of it as an
  // empty line.
  EXPECT_EQ(startAgain("", data_.path()), Outcome::handedOver);
  EXPECT_EQ(startAgain("https://vorna.example/task-editor?id=T", data_.path()), Outcome::handedOver);
  EXPECT_THAT(received_, ::testing::ElementsAre("kobrant://today", "", "https://vorna.example/task-editor?id=T"));

  EXPECT_EQ(startAgain("not a link", data_.path()), Outcome::refused);
  // The refused line never reached the handler, so the count stays at the three lines accepted
  // above.
  EXPECT_EQ(received_.size(), 3u);
}

TEST_F(SingleInstanceTest, TheRunningInstanceRefusesWhatIsNoLink) {
  const auto first = claimFirst();
  const auto socket = SingleInstance::socketPath(data_.path());
  // The prefix is 25 characters long, so filling up with the maximum less 25 gives a line of
  // exactly the maximum. The line break is not part of that count.
  const std::string longest = "kobrant://task-editor?id=" + std::string(SingleInstance::maximumLineBytes - 25, 'a');
  ASSERT_EQ(longest.size(), SingleInstance::maximumLineBytes);
  struct Case {
    const char* name;
    std::string bytes;
    std::string answer;
    std::vector<std::string> received;
  };
  // The expected lists are empty where the answer is a refusal: a refused line must not reach the
  // handler even in part. The last row sends no line break and keeps the connection open, so its
  // refusal comes from the instance's time-out and not from the content.
  const Case cases[] = {
      {"a link", "kobrant://planner\n", "ok\n", {"kobrant://planner"}},
      {"the longest line", longest + "\n", "ok\n", {longest}},
      {"one byte too long", longest + "a\n", "refused\n", {}},
      {"far too long, never ending", std::string(100'000, 'x'), "refused\n", {}},
      {"plain words", "open today\n", "refused\n", {}},
      {"no scheme", "today\n", "refused\n", {}},
      {"a carriage return", "kobrant://today\r\n", "refused\n", {}},
      {"only the first line counts", "kobrant://today\nkobrant://planner\n", "ok\n", {"kobrant://today"}},
      {"no line end before the time-out", "kobrant://today", "refused\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One instance serves the whole table, so lines left from the row before would spoil the
    // comparison.
    received_.clear();
    const auto answer = whileServing<std::string>([&] { return answerTo(socket, c.bytes); });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(received_, c.received);
  }
}

TEST_F(SingleInstanceTest, AnIntentLineIsRunByTheRunningInstanceAndAnsweredOnTheSameConnection) {
  const auto first = claimFirst();
  const auto socket = SingleInstance::socketPath(data_.path());
  // Before a handler is set, an intent line is refused like any line the program cannot take.
  EXPECT_EQ(whileServing<std::string>([&] { return answerTo(socket, "intent {}\n"); }), "refused\n");

  std::vector<std::string> requests;
  first.instance->onIntent([&](const std::string& request, SingleInstance::Answer answer) {
    // The handler returns before the timer fires, so the timer holds its own copies of `answer`
    // and `request`. The connection has to stay open in between, or the late answer would have
    // nowhere to go.
    requests.push_back(request);
    // Answered later, as a store read would be.
    QTimer::singleShot(20ms, [answer, request] { answer("ok {\"echo\":" + request + "}"); });
  });
  // The limit counts the bytes after the word "intent" and its space. The longest accepted line is
  // therefore 7 bytes longer than this maximum, and one more space in the request is refused.
  const std::string request(SingleInstance::maximumIntentBytes, ' ');
  struct Case {
    const char* name;
    std::string bytes;
    std::string answer;
  };
  const Case cases[] = {
      {"a request", "intent {\"verb\":\"projects\"}\n", "ok {\"echo\":{\"verb\":\"projects\"}}\n"},
      {"the longest request", "intent " + request + "\n", "ok {\"echo\":" + request + "}\n"},
      {"one byte too long", "intent " + request + " \n", "refused\n"},
      {"an empty request", "intent \n", "refused\n"},
      {"a carriage return", "intent {}\r\n", "refused\n"},
      {"a link's limit does not hold for intents", "intent " + std::string(5000, ' ') + "{}\n",
       "ok {\"echo\":" + std::string(5000, ' ') + "{}}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(whileServing<std::string>([&] { return answerTo(socket, c.bytes); }), c.answer);
  }
  // Three of the six rows are accepted: the plain request, the longest one and the one with 5000
  // spaces. The refused ones, and the line sent before the handler was set, must not show up here.
  EXPECT_EQ(requests.size(), 3u);
  EXPECT_TRUE(received_.empty()) << "intent lines are not links";

  // The start that sent it gets the answer line.
  const auto claim = whileServing<SingleInstance::Claim>(
      [&] { return SingleInstance::claim(data_.path(), "intent {\"verb\":\"tasks\"}", 2000ms); });
  EXPECT_EQ(claim.outcome, Outcome::handedOver);
  // The claim hands back the answer without its line break, unlike the raw bytes read from the
  // socket above.
  EXPECT_EQ(claim.answer, "ok {\"echo\":{\"verb\":\"tasks\"}}");
}

TEST_F(SingleInstanceTest, ACommandHoldsTheLockWithoutListeningAndAWindowStartWaitsForIt) {
  // The last argument turns listening off: the claim takes the lock but creates no socket, which
  // the next check confirms.
  auto command = SingleInstance::claim(data_.path(), "intent {}", 500ms, false);
  ASSERT_EQ(command.outcome, Outcome::first);
  EXPECT_FALSE(std::filesystem::exists(SingleInstance::socketPath(data_.path())));
  // Can run on this thread, since nobody is listening and there is no event loop to keep free. The
  // lock is held and there is no socket to talk to, so the 300 ms run out.
  EXPECT_EQ(SingleInstance::claim(data_.path(), "", 300ms).outcome, Outcome::notAnswering);
  // Letting go of the instance releases the lock; the claim below could not come first otherwise.
  command.instance.reset();
  const auto window = SingleInstance::claim(data_.path(), "", 500ms);
  EXPECT_EQ(window.outcome, Outcome::first);
}

TEST_F(SingleInstanceTest, ASocketLeftByAProgramThatDiedIsReplaced) {
  const auto socket = SingleInstance::socketPath(data_.path());
  {
    // Binding creates the socket file and closing the descriptor does not remove it. That is the
    // state a killed program leaves behind: a name in the folder, no listener and no lock.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and one byte is held back, so the path stays terminated even if it
    // had to be cut.
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);  // the file stays, nobody listens
  }
  ASSERT_TRUE(std::filesystem::exists(socket));

  const auto first = claimFirst();
  EXPECT_EQ(startAgain("kobrant://today", data_.path()), Outcome::handedOver);
  EXPECT_THAT(received_, ::testing::ElementsAre("kobrant://today"));
}

TEST_F(SingleInstanceTest, AHolderOfTheLockThatDoesNotAnswerLeavesTheStartNotAnswering) {
  // Another program holds the data folder and has no socket yet (still starting, or hung).
  const int fd = ::open(SingleInstance::lockPath(data_.path()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The lock belongs to this open file, not to the process. A claim that opens the lock file for
  // itself is therefore shut out, although both run in the same program.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const auto claim = SingleInstance::claim(data_.path(), "kobrant://today", 300ms);
  EXPECT_EQ(claim.outcome, Outcome::notAnswering);
  EXPECT_FALSE(claim.instance);

  // It listens but never answers.
  QLocalServer silent;
  // Nothing handles the server's new connections, so a start can connect and send its line but no
  // answer is ever written.
  ASSERT_TRUE(silent.listen(QString::fromStdString(SingleInstance::socketPath(data_.path()).string())));
  EXPECT_EQ(SingleInstance::claim(data_.path(), "kobrant://today", 300ms).outcome, Outcome::notAnswering);
  ::close(fd);
}

TEST_F(SingleInstanceTest, EachDataFolderHasItsOwnInstanceAndAnEndedOneMakesRoom) {
  TemporaryFolder other;
  // The socket's name depends on the data folder, although both sockets go into the same runtime
  // folder. Equal names would make two unrelated folders share one instance.
  ASSERT_NE(SingleInstance::socketPath(data_.path()), SingleInstance::socketPath(other.path()));
  auto first = claimFirst();
  const auto second = SingleInstance::claim(other.path(), "", 500ms);
  EXPECT_EQ(second.outcome, Outcome::first);

  first.instance.reset();
  EXPECT_FALSE(std::filesystem::exists(SingleInstance::socketPath(data_.path())));
  // The claim carries a link, but with nobody holding the folder it comes first and hands nothing
  // over.
  const auto again = SingleInstance::claim(data_.path(), "kobrant://today", 500ms);
  EXPECT_EQ(again.outcome, Outcome::first);
}

// The socket goes only into a folder of this user's with mode 0700: a shared or foreign folder
// would let another user take its name first.
TEST(SingleInstanceFolder, TheSocketLivesOnlyInAFolderOfTheUsersAlone) {
  // This test has no fixture, so it has to make sure of the application object itself.
  application();
  struct Case {
    const char* name;
    std::function<std::string(const std::filesystem::path& scratch)> runtime;  // XDG_RUNTIME_DIR; "" unsets
    bool usesRuntime;
    bool onlyAsRoot = false;
  };
  // The umask can take bits away from the mode given to mkdir, so chmod sets it again exactly.
  // Without that, 01777 could come out as 01755 and the row would test something else.
  const auto folder = [](const std::filesystem::path& scratch, mode_t mode) {
    const auto path = scratch / "run";
    ::mkdir(path.c_str(), mode);
    ::chmod(path.c_str(), mode);
    return path.string();
  };
  // The flag after each function says whether the runtime folder may be used; a second flag marks
  // the row that needs root to change the owner. The linked folder is itself in order, so that row
  // shows that the link alone is reason enough to turn it down.
  const Case cases[] = {
      {"the user's folder, mode 0700", [&](const auto& s) { return folder(s, 0700); }, true},
      {"readable by others", [&](const auto& s) { return folder(s, 0755); }, false},
      {"writable by everybody", [&](const auto& s) { return folder(s, 01777); }, false},
      {"another user's folder", [&](const auto& s) {
         const auto path = folder(s, 0700);
         ::chown(path.c_str(), ForeignListener::foreignUser, ForeignListener::foreignGroup);
         return path;
       }, false, true},
      {"a link to the user's folder", [&](const auto& s) {
         std::filesystem::create_directory_symlink(folder(s, 0700), s / "link");
         return (s / "link").string();
       }, false},
      {"a file", [](const auto& s) {
         std::ofstream(s / "file") << "x";
         return (s / "file").string();
       }, false},
      {"not there", [](const auto& s) { return (s / "missing").string(); }, false},
      {"relative", [](const auto&) { return std::string("run"); }, false},
      {"unset", [](const auto&) { return std::string(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.onlyAsRoot && !ForeignListener::possible()) continue;
    TemporaryFolder scratch;
    TemporaryFolder data;
    const std::string runtime = c.runtime(scratch.path());
    // A null value unsets the variable, which is a different case from setting it to an empty
    // string.
    const ScopedEnvironment environment{{"XDG_RUNTIME_DIR", runtime.empty() ? nullptr : runtime.c_str()}};
    const auto socket = SingleInstance::socketPath(data.path());
    EXPECT_TRUE(socket.is_absolute());
    if (c.usesRuntime) {
      EXPECT_EQ(socket.parent_path(), runtime);
      continue;
    }
    // Every rejected folder leads to the same fallback inside the data folder. No claim has been
    // made yet, so asking for the path has to be enough to create it.
    EXPECT_EQ(socket.parent_path(), data.path() / "runtime");
    struct stat info{};
    // lstat does not follow links, so a link in place of the folder would fail the next check. The
    // mask 07777 also covers the set-id and sticky bits, so the mode must be 0700 and nothing
    // more.
    ASSERT_EQ(::lstat(socket.parent_path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    const auto again = SingleInstance::claim(data.path(), "", 500ms);
    EXPECT_EQ(again.outcome, Outcome::first);
    EXPECT_TRUE(std::filesystem::exists(socket));
  }
}

// Another user's listener at the socket's name gets no line: a later start takes it for a program
// that does not answer, and says so in the log.
TEST_F(SingleInstanceTest, AListenerOfAnotherUserIsTakenForOneThatDoesNotAnswer) {
  if (!ForeignListener::possible()) GTEST_SKIP() << "only root can listen as another user";
  ForeignListener foreign(SingleInstance::socketPath(data_.path()));
  ASSERT_TRUE(foreign.listening());
  // Has to exist before the claim, whose log entry is looked for at the end.
  const LogRecorder log;
  const auto started = std::chrono::steady_clock::now();
  const auto claim = SingleInstance::claim(data_.path(), "kobrant://task-editor?id=T1", 5000ms);
  EXPECT_EQ(claim.outcome, Outcome::notAnswering);
  EXPECT_FALSE(claim.instance);
  // The time-out is 5 seconds, so staying under 4 shows that the start gave up because of who is
  // listening and not because time ran out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4000ms) << "told at once, not after the time-out";
  EXPECT_EQ(foreign.received(), "");
  const auto entries = log.entries("SingleInstance");
  EXPECT_TRUE(std::ranges::any_of(entries, [](const LogEntry& entry) {
    return entry.level == LogLevel::error && entry.message.find("another user") != std::string::npos;
  }));
}

}  // namespace
}  // namespace Platform
