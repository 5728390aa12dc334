// Start-up of the release `vorna` on a workspace of 10,000 tasks in 50 projects, onboarding done:
// five starts, each told by VORNA_STARTUP_PROBE=1 to print the milliseconds to its first painted
// frame and to the end of the first local load ("finishedSwiftDataSync") and quit. Reports the
// median and the worst of both, the peak resident memory, and the display used (the desktop's when
// DISPLAY or WAYLAND_DISPLAY is set, else Qt's offscreen platform). The reference for the local load
// is reading and decoding the same tasks straight from the store file in a fresh process of this
// bench, timed from its first line as the program's load is: a process that has touched none of its
// memory yet pays for every fresh page, as the program's first load does, while the same read
// repeated in a warm process (printed too) reuses pages it freed. The program's starts and the
// reference's take turns, and the goal's figure is the median of the rounds' ratios. Goals: the
// first frame under 300 ms, the local load within 1.5 times the reference, at most 100 MB resident.
//
//   build/release/bench/bench_startup [path-to-vorna]
//   build/release/bench/bench_startup --reference-read   (the reference alone, on VORNA_HOME's store)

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
#include <string_view>
#include <vector>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/PairedRatio.hpp"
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

// What a child printed on its standard output, with its peak resident memory; none when it did not
// end cleanly. `extra` is an argument for the child (none when empty).
struct ChildOutput {
  std::string text;
  long peakKiB = 0;
};

std::optional<ChildOutput> runChild(const std::string& program, const char* extra, bool probe) {
  std::array<int, 2> pipeEnds{};
  if (pipe(pipeEnds.data()) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (probe) setenv("VORNA_STARTUP_PROBE", "1", 1);
    if (extra != nullptr) {
      execl(program.c_str(), program.c_str(), extra, static_cast<char*>(nullptr));
    } else {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(pipeEnds[1]);
  ChildOutput output;
  std::array<char, 512> buffer{};
  ssize_t got = 0;
  while ((got = read(pipeEnds[0], buffer.data(), buffer.size())) > 0) output.text.append(buffer.data(), static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not end cleanly (status %d):\n%s\n", program.c_str(), status, output.text.c_str());
    return std::nullopt;
  }
  output.peakKiB = usage.ru_maxrss;
  return output;
}

std::optional<Run> start(const std::string& program) {
  const auto output = runChild(program, nullptr, true);
  if (!output) return std::nullopt;
  Run run;
  run.peakKiB = output->peakKiB;
  if (std::sscanf(output->text.c_str(), "first-frame-ms %lf\nlocal-load-ms %lf", &run.firstFrame, &run.localLoad) != 2) {
    std::fprintf(stderr, "unexpected output:\n%s\n", output->text.c_str());
    return std::nullopt;
  }
  return run;
}

constexpr std::string_view referenceArgument = "--reference-read";

// The reference for the first local load, in the same run: the same tasks read and decoded straight
// from the store file (a connection of its own, every row, each made a task, as the store actor's
// read does), timed from `started`.
std::optional<double> readAndDecodeMs(std::chrono::steady_clock::time_point started) {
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

// The reference in a fresh process of this bench, from that process's first line.
std::optional<double> freshReadAndDecodeMs(const std::string& self) {
  const auto output = runChild(self, referenceArgument.data(), false);
  if (!output) return std::nullopt;
  double ms = 0;
  if (std::sscanf(output->text.c_str(), "reference-ms %lf", &ms) != 1) {
    std::fprintf(stderr, "unexpected reference output:\n%s\n", output->text.c_str());
    return std::nullopt;
  }
  return ms;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  if (argc > 1 && argv[1] == referenceArgument) {
    const auto ms = readAndDecodeMs(started);
    Platform::Executors::shutdown();
    if (!ms) return EXIT_FAILURE;
    std::printf("reference-ms %.3f\n", *ms);
    return EXIT_SUCCESS;
  }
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
  std::vector<double> references;
  VornaBench::PairedTimes paired;
  long peakKiB = 0;
  const auto failed = [&home] {
    // The data folder stays for a look at what went wrong.
    home.keep();
    std::fprintf(stderr, "the data folder is kept in %s\n", home.path().c_str());
    return EXIT_FAILURE;
  };
  for (int i = 0; i < runs; ++i) {
    // In turns: the program first in one round, the reference first in the next.
    std::optional<double> reference;
    if (i % 2 == 1 && !(reference = freshReadAndDecodeMs(self.string()))) return failed();
    const auto run = start(program);
    if (!run) return failed();
    if (i % 2 == 0 && !(reference = freshReadAndDecodeMs(self.string()))) return failed();
    frames.push_back(run->firstFrame);
    loads.push_back(run->localLoad);
    references.push_back(*reference);
    paired.add(run->localLoad, *reference);
    peakKiB = std::max(peakKiB, run->peakKiB);
  }
  std::vector<double> warm;
  for (int i = 0; i < runs; ++i) {
    const auto reference = readAndDecodeMs(std::chrono::steady_clock::now());
    if (!reference) return EXIT_FAILURE;
    warm.push_back(*reference);
  }
  Platform::Executors::shutdown();

  const char* display = desktop ? (std::getenv("WAYLAND_DISPLAY") ? "Wayland" : "X11") : "offscreen";
  std::printf("start-up of %d tasks in %d projects, %d runs, display %s\n", taskCount, projectCount, runs, display);
  std::printf("first painted frame: median %.1f ms, worst %.1f ms\n", median(frames),
              *std::max_element(frames.begin(), frames.end()));
  std::printf("first local load:    median %.1f ms, worst %.1f ms\n", median(loads),
              *std::max_element(loads.begin(), loads.end()));
  std::printf("reading and decoding the %d tasks straight from the store, in a fresh process: median %.1f ms\n",
              taskCount, median(references));
  std::printf("the same read repeated in this warm process: median %.1f ms\n", median(warm));
  std::printf("peak resident memory: %.1f MB\n", static_cast<double>(peakKiB) / 1024.0);
  VornaBench::reportGoal("startup-first-frame-10k", median(frames), "ms", 300);
  VornaBench::reportGoal("startup-local-load-10k-vs-read-and-decode", paired.medianRatio(), "x", 1.5);
  VornaBench::reportGoal("startup-peak-resident-memory-10k", static_cast<double>(peakKiB) / 1024.0, "MB", 100);
  return EXIT_SUCCESS;
}
