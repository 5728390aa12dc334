// Start-up of the release `vorna`, five starts on each of two workspaces, onboarding done:
// - 10,000 tasks in 50 projects, each start told by VORNA_STARTUP_PROBE=1 to print the milliseconds
//   to its first painted frame and to the end of the first local load (the store's tasks, projects
//   and areas read into the program);
// - a heavy user's (HeavyWorkspaceFixture, the one `vorna-load-fixture --heavy` writes: 50,000
//   tasks, 20,000 events in four local calendars, a Google account's cache of 5,000 events), each
//   start told by VORNA_STARTUP_PROBE=events to print also the milliseconds to the week grid's first
//   frame with this week's events drawn and to the end of the first local load of tasks and events;
//   the last start then stays 30 s untouched and prints the share of one core it used meanwhile, and
//   the memory it holds resident 60 s after that first load (the calendar archive's warm-up, which
//   begins 30 s after the start's full sync ends, lies inside that minute). The starts before it
//   stay 12 s past their milestones, so that the start's own work after its first load (the
//   lists' renumbering, the integrity pass) ends as it does in a session of a user: the later
//   starts find the workspace as such a session leaves it, as a user's next start does.
// Reports the median and the worst, the peak resident memory, and the display used (the desktop's
// when DISPLAY or WAYLAND_DISPLAY is set, else Qt's offscreen platform). The reference for the local
// load is reading and decoding the same tasks straight from the store file (and, for the heavy
// workspace, parsing every calendar file with libical and decoding the event cache) in a fresh
// process of this bench, timed from its first line as the program's load is: a process that has
// touched none of its memory yet pays for every fresh page, as the program's first load does, while
// the same read repeated in a warm process (printed too) reuses pages it freed. The program's starts
// and the reference's take turns, and the goal's figure is the median of the rounds' ratios. Before
// each start and each reference the event cache is put back as it was seeded, so all find the same.
// Goals: the first frame (with events, for the heavy one) under 300 ms, the local load within 1.5
// times the reference, at most 100 MB resident (160 MB heavy) at the peak and 120 MB (heavy) once
// settled, at most 1 % of a core while idle.
//
//   build/release/bench/bench_startup [path-to-vorna]
//   build/release/bench/bench_startup --reference-read [heavy]   (the reference alone, on VORNA_HOME's)

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libical/ical.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Tools/HeavyWorkspaceFixture.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/PairedRatio.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Persistence/ModelContext.hpp"

namespace {

namespace fs = std::filesystem;
using Heavy = Vorna::Tools::HeavyWorkspaceFixture;

constexpr int projectCount = 50;
constexpr int taskCount = 10'000;
constexpr int runs = 5;
constexpr int idleSeconds = 30;
constexpr int settleSeconds = 60;
constexpr int sessionSeconds = 12;  // a heavy start before the idle one stays this long past its milestones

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

// Writes into the store file of VORNA_HOME what `fill` inserts, and marks onboarding done.
void seedStore(const fs::path& home, const std::function<void(Platform::ModelContext&)>& fill) {
  {
    Platform::TestMainLoop loop;
    // A store of its own rather than the process-wide one: that one would keep a strand over this
    // loop's pools after the loop is gone, and release it at exit on freed memory.
    const auto db = Vorna::ModelActorDatabase::makeLiveContainer();
    loop.runToCompletion(db->run([&fill](Platform::ModelContext& context) {
      fill(context);
      context.save();
    }));
  }
  std::ofstream(home / "settings.json") << R"({"finishedOnboarding": true})";
}

// The 10,000 tasks.
void seedTasks(const fs::path& home) {
  seedStore(home, [](Platform::ModelContext& context) {
    for (int p = 0; p < projectCount; ++p) {
      auto project = Vorna::SDProject::initFromProject(ZelCore::Project(
          "", false, "", std::nullopt, "", "", "project-" + std::to_string(p), p, false, false, "", {}, "P"));
      context.insert(project);
    }
    for (int n = 0; n < taskCount; ++n) {
      auto record = Vorna::SDTaskDo::initFromTaskDo(makeTask(n));
      context.insert(record);
    }
  });
}

fs::path eventCacheFile() { return Vorna::SharedKeys::appGroupFileURL("allEvents.json"); }

// The heavy user's workspace, dated for now; answers the event cache's bytes as seeded.
std::string seedHeavy(const fs::path& home) {
  const Platform::Date now = Platform::Date::now();
  const Platform::Calendar calendar = Platform::Calendar::current();
  const Vorna::ExportedData data = Heavy::workspace(now, calendar);
  seedStore(home, [&data](Platform::ModelContext& context) {
    for (const auto& area : data.areas) {
      auto record = Vorna::SDArea::initFromArea(area);
      context.insert(record);
    }
    for (const auto& project : data.projects) {
      auto record = Vorna::SDProject::initFromProject(project);
      context.insert(record);
    }
    for (const auto& section : data.sections) {
      auto record = Vorna::SDProjectSection::initFromSection(section);
      context.insert(record);
    }
    for (const auto& task : data.tasks) {
      auto record = Vorna::SDTaskDo::initFromTaskDo(task);
      context.insert(record);
    }
  });
  Heavy::writeCalendars(Platform::CalendarStore::defaultRoot(), now, calendar);
  std::string cache = Vorna::EventCacheManager::encodeCacheFile(Heavy::googleEvents(now, calendar));
  Platform::writeFileAtomically(eventCacheFile(), cache);
  return cache;
}

struct Run {
  double firstFrame = 0;
  double localLoad = 0;
  double eventsFrame = 0;
  double eventsLoad = 0;
  std::optional<double> idleCpuPercent;
  std::optional<double> settledMB;
  long peakKiB = 0;
};

// What a child printed on its standard output, with its peak resident memory; none when it did not
// end cleanly. `extra` is an argument for the child (none when empty).
struct ChildOutput {
  std::string text;
  long peakKiB = 0;
};

std::optional<ChildOutput> runChild(const std::string& program, std::vector<std::string> arguments,
                                    std::vector<std::pair<const char*, std::string>> environment) {
  std::array<int, 2> pipeEnds{};
  if (pipe(pipeEnds.data()) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    for (const auto& [name, value] : environment) setenv(name, value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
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

// The figure of a probe line ("first-frame-ms 57.0"), if the output has it.
std::optional<double> figure(const std::string& text, std::string_view name) {
  const std::string key = std::string(name) + " ";
  const auto at = text.find(key);
  if (at == std::string::npos) return std::nullopt;
  return std::strtod(text.c_str() + at + key.size(), nullptr);
}

std::optional<Run> start(const std::string& program, bool events, bool idle) {
  std::vector<std::pair<const char*, std::string>> environment{{"VORNA_STARTUP_PROBE", events ? "events" : "1"}};
  if (idle) {
    environment.emplace_back("VORNA_STARTUP_PROBE_IDLE", std::to_string(idleSeconds));
    environment.emplace_back("VORNA_STARTUP_PROBE_SETTLE", std::to_string(settleSeconds));
  } else if (events) {
    environment.emplace_back("VORNA_STARTUP_PROBE_SETTLE", std::to_string(sessionSeconds));
  }
  const auto output = runChild(program, {}, environment);
  if (!output) return std::nullopt;
  Run run;
  run.peakKiB = output->peakKiB;
  const auto frame = figure(output->text, "first-frame-ms");
  const auto load = figure(output->text, "local-load-ms");
  const auto eventsFrame = figure(output->text, "events-frame-ms");
  const auto eventsLoad = figure(output->text, "events-load-ms");
  run.idleCpuPercent = figure(output->text, "idle-cpu-percent");
  run.settledMB = figure(output->text, "settled-resident-mb");
  if (!frame || !load || (events && (!eventsFrame || !eventsLoad)) || (idle && (!run.idleCpuPercent || !run.settledMB))) {
    std::fprintf(stderr, "unexpected output:\n%s\n", output->text.c_str());
    return std::nullopt;
  }
  run.firstFrame = *frame;
  run.localLoad = *load;
  run.eventsFrame = eventsFrame.value_or(0);
  run.eventsLoad = eventsLoad.value_or(0);
  return run;
}

constexpr std::string_view referenceArgument = "--reference-read";
constexpr std::string_view heavyArgument = "heavy";

// Every calendar file of the calendars folder parsed by libical alone; answers how many parsed.
std::size_t parseCalendarFiles() {
  std::size_t parsed = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Platform::CalendarStore::defaultRoot())) {
    if (!entry.is_regular_file() || entry.path().extension() != ".ics") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (icalcomponent* component = icalparser_parse_string(text.c_str())) {
      ++parsed;
      icalcomponent_free(component);
    }
  }
  return parsed;
}

// The reference for the first local load, in the same run: the same tasks read and decoded straight
// from the store file (a connection of its own, every row, each made a task, as the store actor's
// read does), and for the heavy workspace its calendar files and event cache too, timed from
// `started`.
std::optional<double> readAndDecodeMs(std::chrono::steady_clock::time_point started, bool heavy) {
  const auto container = Vorna::ModelActorDatabaseContainer::makeContainer(false);
  Platform::ModelContext context(container);
  std::vector<ZelCore::TaskDo> tasks;
  const auto records = context.fetch<Vorna::SDTaskDo>();
  tasks.reserve(records.size());
  for (const auto& record : records) tasks.push_back(record.toTaskDo());
  std::size_t files = 0;
  std::size_t cached = 0;
  if (heavy) {
    files = parseCalendarFiles();
    if (const auto bytes = Platform::readFileIfExists(eventCacheFile())) {
      cached = Vorna::EventCacheManager::decodeCacheFile(*bytes).size();
    }
  }
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
  const std::size_t expected = static_cast<std::size_t>(heavy ? Heavy::taskCount : taskCount);
  if (tasks.size() != expected || (heavy && (files != Heavy::eventCount || cached != Heavy::googleEventCount))) {
    std::fprintf(stderr, "the reference read %zu tasks, %zu calendar files, %zu cached events\n", tasks.size(), files,
                 cached);
    return std::nullopt;
  }
  return elapsed.count();
}

// The reference in a fresh process of this bench, from that process's first line.
std::optional<double> freshReadAndDecodeMs(const std::string& self, bool heavy) {
  std::vector<std::string> arguments{std::string(referenceArgument)};
  if (heavy) arguments.emplace_back(heavyArgument);
  const auto output = runChild(self, arguments, {});
  if (!output) return std::nullopt;
  const auto ms = figure(output->text, "reference-ms");
  if (!ms) {
    std::fprintf(stderr, "unexpected reference output:\n%s\n", output->text.c_str());
    return std::nullopt;
  }
  return ms;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double worst(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

struct Workspace {
  const char* description;
  const char* goalSuffix;  // "10k", "heavy"
  bool heavy;
  double peakGoalMB;
};

// Five starts of the program on the workspace seeded in a fresh home, in turns with the reference;
// prints the table and the goal lines. Answers false when a start or a reference failed.
bool measure(const Workspace& workspace, const std::string& program, const fs::path& self) {
  VornaBench::TemporaryHome home;
  std::string cache;
  if (workspace.heavy) {
    cache = seedHeavy(home.path());
  } else {
    seedTasks(home.path());
  }
  std::vector<double> frames, taskLoads, loads, eventsFrames, references;
  VornaBench::PairedTimes paired;
  long peakKiB = 0;
  std::optional<double> idle;
  std::optional<double> settled;
  // Each start and each reference finds the event cache as it was seeded, not as a start left it.
  const auto reseed = [&] {
    if (workspace.heavy) Platform::writeFileAtomically(eventCacheFile(), cache);
  };
  const auto reference = [&] {
    reseed();
    return freshReadAndDecodeMs(self.string(), workspace.heavy);
  };
  for (int i = 0; i < runs; ++i) {
    // In turns: the program first in one round, the reference first in the next.
    std::optional<double> referenceMs;
    if (i % 2 == 1) referenceMs = reference();
    reseed();
    const auto run = (i % 2 == 1 && !referenceMs) ? std::nullopt
                                                  : start(program, workspace.heavy, workspace.heavy && i == runs - 1);
    if (run && i % 2 == 0) referenceMs = reference();
    if (!run || !referenceMs) {
      home.keep();  // the data folder stays for a look at what went wrong
      std::fprintf(stderr, "the data folder is kept in %s\n", home.path().c_str());
      return false;
    }
    frames.push_back(run->firstFrame);
    taskLoads.push_back(run->localLoad);
    loads.push_back(workspace.heavy ? run->eventsLoad : run->localLoad);
    eventsFrames.push_back(run->eventsFrame);
    references.push_back(*referenceMs);
    paired.add(loads.back(), *referenceMs);
    peakKiB = std::max(peakKiB, run->peakKiB);
    if (run->idleCpuPercent) idle = run->idleCpuPercent;
    if (run->settledMB) settled = run->settledMB;
  }
  std::vector<double> warm;
  reseed();
  for (int i = 0; i < runs; ++i) {
    const auto ms = readAndDecodeMs(std::chrono::steady_clock::now(), workspace.heavy);
    if (!ms) return false;
    warm.push_back(*ms);
  }

  const bool desktop = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  const char* display = desktop ? (std::getenv("WAYLAND_DISPLAY") ? "Wayland" : "X11") : "offscreen";
  std::printf("start-up of %s, %d runs, display %s\n", workspace.description, runs, display);
  std::printf("first painted frame: median %.1f ms, worst %.1f ms\n", median(frames), worst(frames));
  if (workspace.heavy) {
    std::printf("first frame with this week's events drawn: median %.1f ms, worst %.1f ms\n", median(eventsFrames),
                worst(eventsFrames));
    std::printf("first local load of tasks: median %.1f ms, worst %.1f ms\n", median(taskLoads), worst(taskLoads));
  }
  std::printf("first local load%s: median %.1f ms, worst %.1f ms\n", workspace.heavy ? " of tasks and events" : "",
              median(loads), worst(loads));
  std::printf("reading and decoding the same %s, in a fresh process: median %.1f ms\n",
              workspace.heavy ? "tasks, calendar files and event cache" : "tasks straight from the store", median(references));
  std::printf("the same read repeated in this warm process: median %.1f ms\n", median(warm));
  std::printf("peak resident memory: %.1f MB\n", static_cast<double>(peakKiB) / 1024.0);
  const std::string suffix = workspace.goalSuffix;
  if (workspace.heavy) {
    std::printf("CPU while idle for %d s after the first load: %.2f %% of one core\n", idleSeconds, idle.value_or(0));
    std::printf("resident memory %d s after the first load: %.1f MB\n", settleSeconds, settled.value_or(0));
    VornaBench::reportGoal("startup-first-frame-with-events-heavy", median(eventsFrames), "ms", 300);
    VornaBench::reportGoal("startup-local-load-heavy-vs-read-and-decode", paired.medianRatio(), "x", 1.5);
    VornaBench::reportGoal("startup-peak-resident-memory-heavy", static_cast<double>(peakKiB) / 1024.0, "MB",
                           workspace.peakGoalMB);
    VornaBench::reportGoal("startup-idle-cpu-heavy", idle.value_or(0), "%", 1);
    VornaBench::reportGoal("startup-settled-resident-memory-heavy", settled.value_or(0), "MB", 120);
  } else {
    VornaBench::reportGoal("startup-first-frame-" + suffix, median(frames), "ms", 300);
    VornaBench::reportGoal("startup-local-load-" + suffix + "-vs-read-and-decode", paired.medianRatio(), "x", 1.5);
    VornaBench::reportGoal("startup-peak-resident-memory-" + suffix, static_cast<double>(peakKiB) / 1024.0, "MB",
                           workspace.peakGoalMB);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  if (argc > 1 && argv[1] == referenceArgument) {
    const auto ms = readAndDecodeMs(started, argc > 2 && argv[2] == heavyArgument);
    Platform::Executors::shutdown();
    if (!ms) return EXIT_FAILURE;
    std::printf("reference-ms %.3f\n", *ms);
    return EXIT_SUCCESS;
  }
  const fs::path self = fs::canonical("/proc/self/exe");
  const std::string program = argc > 1 ? argv[1] : (self.parent_path().parent_path() / "app" / "vorna").string();
  const bool desktop = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!desktop) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  // The program writes its desktop entry and the link handler at start: they go to the bench's
  // own folders, as its store does.
  const Workspace workspaces[] = {
      {"10000 tasks in 50 projects", "10k", false, 100},
      {"a heavy user's workspace (50000 tasks, 20000 local events, 5000 cached Google events)", "heavy", true, 160}};
  bool ran = true;
  for (const Workspace& workspace : workspaces) ran = measure(workspace, program, self) && ran;
  Platform::Executors::shutdown();
  return ran ? EXIT_SUCCESS : EXIT_FAILURE;
}
