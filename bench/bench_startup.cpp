// Start-up of the release `vorna` on a workspace of 10,000 tasks in 50 projects, onboarding done:
// five starts, each told by VORNA_STARTUP_PROBE=1 to print the milliseconds to its first painted
// frame and to the end of the first local load ("finishedSwiftDataSync") and quit. Reports the
// median and the worst of both, the peak resident memory, and the display used (the desktop's when
// DISPLAY or WAYLAND_DISPLAY is set, else Qt's offscreen platform). The reference for the local load
// is reading and decoding the same tasks straight from the store file, in this process. Goals: the
// first frame under 300 ms, the local load within 1.5 times the reference, at most 100 MB resident.
//
//   build/release/bench/bench_startup [path-to-vorna]

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Persistence/ModelContext.hpp"

namespace {

constexpr int projectCount = 50;
constexpr int taskCount = 10'000;
constexpr int runs = 5;

ZelCore::TaskDo makeTask(int n) {
  ZelCore::TaskDo::Fields fields;
  fields.id = "task-" + std::to_string(n);
  fields.projectID = "project-" + std::to_string(n % projectCount);
  fields.sectionID = fields.projectID;
  fields.index = static_cast<std::int64_t>(n / projectCount) * 1024;
  fields.title = "Task " + std::to_string(n);
  fields.creationDate = Platform::Date(700'000'000);
  return ZelCore::TaskDo(std::move(fields));
}

// The workspace in `home`'s store file, and onboarding marked done in its settings.
void seed(const std::filesystem::path& home) {
  {
    Platform::TestMainLoop loop;
    // A store of its own rather than the process-wide one: that one would keep a strand over this
    // loop's pools after the loop is gone, and release it at exit on freed memory.
    const auto db = Vorna::ModelActorDatabase::makeLiveContainer();
    loop.runToCompletion(db->run([](Platform::ModelContext& context) {
      for (int p = 0; p < projectCount; ++p) {
        auto project = Vorna::SDProject::initFromProject(ZelCore::Project(
            "", false, "", std::nullopt, "", "", "project-" + std::to_string(p), p, false, false, "", {}, "P"));
        context.insert(project);
      }
      for (int n = 0; n < taskCount; ++n) {
        auto record = Vorna::SDTaskDo::initFromTaskDo(makeTask(n));
        context.insert(record);
      }
      context.save();
    }));
  }
  std::ofstream(home / "settings.json") << R"({"finishedOnboarding": true})";
}

struct Run {
  double firstFrame = 0;
  double localLoad = 0;
  long peakKiB = 0;
};

std::optional<Run> start(const std::string& program) {
  std::array<int, 2> pipeEnds{};
  if (pipe(pipeEnds.data()) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    setenv("VORNA_STARTUP_PROBE", "1", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  std::string output;
  std::array<char, 512> buffer{};
  ssize_t got = 0;
  while ((got = read(pipeEnds[0], buffer.data(), buffer.size())) > 0) output.append(buffer.data(), static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "vorna did not start cleanly (status %d):\n%s\n", status, output.c_str());
    return std::nullopt;
  }
  Run run;
  run.peakKiB = usage.ru_maxrss;
  if (std::sscanf(output.c_str(), "first-frame-ms %lf\nlocal-load-ms %lf", &run.firstFrame, &run.localLoad) != 2) {
    std::fprintf(stderr, "unexpected output:\n%s\n", output.c_str());
    return std::nullopt;
  }
  return run;
}

// The reference for the first local load, in the same run: the same tasks read and decoded straight
// from the store file (a connection of its own, every row, each made a task, as the store actor's
// read does), in this process.
std::optional<double> readAndDecodeMs() {
  const auto started = std::chrono::steady_clock::now();
  const auto container = Vorna::ModelActorDatabaseContainer::makeContainer(false);
  Platform::ModelContext context(container);
  std::vector<ZelCore::TaskDo> tasks;
  const auto records = context.fetch<Vorna::SDTaskDo>();
  tasks.reserve(records.size());
  for (const auto& record : records) tasks.push_back(record.toTaskDo());
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
  if (tasks.size() != static_cast<std::size_t>(taskCount)) {
    std::fprintf(stderr, "the store gave %zu tasks, not %d\n", tasks.size(), taskCount);
    return std::nullopt;
  }
  return elapsed.count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string program = argc > 1 ? argv[1] : (self.parent_path().parent_path() / "app" / "vorna").string();
  const bool desktop = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!desktop) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  // The program writes its desktop entry and the link handler at start: they go to the bench's
  // own folders, as its store does.
  VornaBench::TemporaryHome home;
  seed(home.path());

  std::vector<double> frames;
  std::vector<double> loads;
  long peakKiB = 0;
  for (int i = 0; i < runs; ++i) {
    const auto run = start(program);
    if (!run) {
      // The data folder stays for a look at what went wrong.
      home.keep();
      std::fprintf(stderr, "the data folder is kept in %s\n", home.path().c_str());
      return EXIT_FAILURE;
    }
    frames.push_back(run->firstFrame);
    loads.push_back(run->localLoad);
    peakKiB = std::max(peakKiB, run->peakKiB);
  }
  std::vector<double> references;
  for (int i = 0; i < runs; ++i) {
    const auto reference = readAndDecodeMs();
    if (!reference) return EXIT_FAILURE;
    references.push_back(*reference);
  }
  Platform::Executors::shutdown();

  const char* display = desktop ? (std::getenv("WAYLAND_DISPLAY") ? "Wayland" : "X11") : "offscreen";
  std::printf("start-up of %d tasks in %d projects, %d runs, display %s\n", taskCount, projectCount, runs, display);
  std::printf("first painted frame: median %.1f ms, worst %.1f ms\n", median(frames),
              *std::max_element(frames.begin(), frames.end()));
  std::printf("first local load:    median %.1f ms, worst %.1f ms\n", median(loads),
              *std::max_element(loads.begin(), loads.end()));
  std::printf("reading and decoding the %d tasks straight from the store: median %.1f ms\n", taskCount,
              median(references));
  std::printf("peak resident memory: %.1f MB\n", static_cast<double>(peakKiB) / 1024.0);
  VornaBench::reportGoal("startup-first-frame-10k", median(frames), "ms", 300);
  VornaBench::reportGoal("startup-local-load-10k-vs-read-and-decode", median(loads) / median(references), "x", 1.5);
  VornaBench::reportGoal("startup-peak-resident-memory-10k", static_cast<double>(peakKiB) / 1024.0, "MB", 100);
  return EXIT_SUCCESS;
}
