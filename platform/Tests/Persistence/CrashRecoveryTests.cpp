#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/Tests/Persistence/PersistenceTestModels.hpp"

using namespace Platform;

// A process killed in the middle of a run of saves: on reopening, every save that had returned is
// there, and no save is there in part. The worker runs as a child copy of this test program.

namespace {

constexpr int saves = 1000;
constexpr const char* storeVariable = "VORNA_CRASH_TEST_STORE";
constexpr const char* pipeVariable = "VORNA_CRASH_TEST_PIPE";

std::string payload(int i) { return std::string(static_cast<std::size_t>(200 + i % 50), static_cast<char>('a' + i % 26)); }

}  // namespace

// The worker: each save inserts one note and moves the counter to it, then reports.
TEST(StoreCrashWorker, SavesUntilKilled) {
  const char* store = std::getenv(storeVariable);
  const char* pipe = std::getenv(pipeVariable);
  if (!store || !pipe) GTEST_SKIP() << "runs only as the child of StoreCrash";
  const int out = std::atoi(pipe);
  ModelContainer container(testSchema(), ModelConfiguration::onDisk(store));
  ModelContext context(container);
  auto counter = note("counter", "", -1);
  context.insert(counter);
  context.save();
  for (int i = 0; i < saves; ++i) {
    auto added = note("n" + std::to_string(i), payload(i), i);
    context.insert(added);
    counter.rank = i;
    context.change(counter);
    context.save();
    if (::write(out, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) std::_Exit(2);
  }
  std::_Exit(0);
}

TEST(StoreCrash, EverySaveThatReturnedSurvivesAKillAndNoneIsTorn) {
  const auto store = std::filesystem::path(std::getenv("VORNA_HOME")) / "crash.store";
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    ::setenv(storeVariable, store.c_str(), 1);
    ::setenv(pipeVariable, std::to_string(fds[1]).c_str(), 1);
    // The worker is this program's only case to run: a share of the cases the parent ran in
    // would leave it out.
    ::unsetenv("GTEST_TOTAL_SHARDS");
    ::unsetenv("GTEST_SHARD_INDEX");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ::execl(self.c_str(), self.c_str(), "--gtest_filter=StoreCrashWorker.SavesUntilKilled", nullptr);
    std::_Exit(3);
  }
  ::close(fds[1]);
  // Kill the worker once it has reported a few dozen of its saves: it is then busy with the next one.
  int lastReported = -1;
  int value = 0;
  while (lastReported < saves / 20 && ::read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
    lastReported = value;
  }
  ::kill(child, SIGKILL);
  // Reports already in the pipe came from saves that had returned too.
  while (::read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) lastReported = value;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_GE(lastReported, saves / 20) << "the worker ended early, status " << status;

  ModelContainer container(testSchema(), ModelConfiguration::onDisk(store));
  ModelContext context(container);
  const auto counter = context.fetch<Note>(FetchDescriptor<Note>(Property("id") == "counter"));
  ASSERT_EQ(counter.size(), 1u);
  const auto notes = context.fetch<Note>(FetchDescriptor<Note>(Property("id") != "counter", {{"rank"}}));
  ASSERT_GE(static_cast<int>(notes.size()), lastReported + 1);
  // The counter moved in the same save as the newest note.
  EXPECT_EQ(counter[0].rank, static_cast<std::int64_t>(notes.size()) - 1);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    ASSERT_EQ(notes[i].id, "n" + std::to_string(i));
    ASSERT_EQ(notes[i].title, payload(static_cast<int>(i)));
  }
}
