// One build of a day's sections as the Today lists make it on every render: 10,000 and 100,000
// tasks in 50 projects (5 in each of 10 areas) and the inbox, for the stored option "today" (the
// usual case: a few hundred tasks shown) and "allTasks" (every open task shown). Tasks are spread
// over two months around now: a third undated, the others started, due or timed on a day of
// their own; a tenth done, a twentieth deleted, a twentieth repeating. Reports the median of
// several runs in milliseconds and how many tasks the lists show.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "app/Sources/Today/DayTasksSectionsBuilder.hpp"
#include "bench/BenchHome.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace {

using Vorna::DayTasksSectionsBuilder;
using ZelCore::Area;
using ZelCore::Project;
using ZelCore::TaskDo;

constexpr int areaCount = 10;
constexpr int projectCount = 50;
const Platform::Date now(790'000'000);

struct Workspace {
  Platform::IdentifiedArray<Area> areas;
  Platform::IdentifiedArray<Project> projects;
  Platform::IdentifiedArray<TaskDo> tasks;
};

Workspace makeWorkspace(int taskCount) {
  Workspace w;
  std::vector<Area> areas;
  for (int i = 0; i < areaCount; ++i) {
    areas.emplace_back("FF9D10", "", "square.stack", "area-" + std::to_string(i), i + 1, true, false,
                       "Area " + std::to_string(i));
  }
  w.areas = Platform::IdentifiedArray<Area>(std::move(areas));
  std::vector<Project> projects;
  for (int i = 0; i < projectCount; ++i) {
    projects.emplace_back("area-" + std::to_string(i % areaCount), false, "3E95FF", std::nullopt, "", "folder",
                          "project-" + std::to_string(i), i / areaCount, false, false, "", Platform::IdentifiedArray<TaskDo>{},
                          "Project " + std::to_string(i));
  }
  w.projects = Platform::IdentifiedArray<Project>(std::move(projects));

  std::mt19937 random(7);
  const auto day = [](int offset, int hour) { return now.addingTimeInterval(offset * 86'400.0 + hour * 3'600.0); };
  std::vector<TaskDo> tasks;
  tasks.reserve(static_cast<std::size_t>(taskCount));
  for (int i = 0; i < taskCount; ++i) {
    TaskDo::Fields f;
    f.id = "TASK-" + std::to_string(i);
    const auto list = random() % (projectCount + 1);
    f.projectID = list == projectCount ? "inbox" : "project-" + std::to_string(list);
    f.sectionID = f.projectID;
    f.index = i;
    f.title = "Task " + std::to_string(i);
    const int offset = static_cast<int>(random() % 60) - 30;
    switch (random() % 6) {
      case 0:
      case 1: break;  // undated
      case 2: f.startDate = day(offset, 9); break;
      case 3: f.deadline = day(offset, 17); break;
      case 4: f.startDate = day(offset, 8); f.deadline = day(offset + 3, 17); break;
      default:
        f.startDate = day(offset, 14);
        f.endDate = day(offset, 15);
        f.startDateIncludesTime = f.endDateIncludesTime = true;
        break;
    }
    const auto fate = random() % 20;
    if (fate < 2) {
      f.done = true;
      f.projectID = "completed";
    } else if (fate == 2) {
      f.projectID = "deleted";
      f.deletionDate = day(-1, 12);
    } else if (fate == 3) {
      f.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1);
    }
    tasks.emplace_back(std::move(f));
  }
  w.tasks = Platform::IdentifiedArray<TaskDo>(std::move(tasks));
  return w;
}

const Workspace& workspace(int taskCount) {
  static const Workspace small = makeWorkspace(10'000);
  static const Workspace large = makeWorkspace(100'000);
  return taskCount == 10'000 ? small : large;
}

void buildSections(benchmark::State& state, const char* option) {
  const Workspace& w = workspace(static_cast<int>(state.range(0)));
  const Platform::Calendar calendar(*Platform::TimeZone::fromIdentifier("Europe/Berlin"), Platform::Locale("en_US"));
  const DayTasksSectionsBuilder builder{calendar, now};
  const DayTasksSectionsBuilder::Input input{.date = now,
                                             .displayOption = option,
                                             .highlightDeadlines = true,
                                             .showPreviousDays = true,
                                             .context = Vorna::DayTasksContext::todayView,
                                             .hidesTimedTasks = true};
  std::size_t shown = 0;
  for (auto _ : state) {
    auto sections = builder.build(w.areas, w.projects, w.tasks, input);
    shown = sections.deadlineTasks.size();
    for (const auto& list : sections.projectTaskLists) shown += list.tasks.size();
    benchmark::DoNotOptimize(sections);
  }
  state.counters["shown"] = static_cast<double>(shown);
}

void BM_TodaySections(benchmark::State& state) { buildSections(state, "today"); }
void BM_AllTasksSections(benchmark::State& state) { buildSections(state, "allTasks"); }

BENCHMARK(BM_TodaySections)->Arg(10'000)->Arg(100'000)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTasksSections)->Arg(10'000)->Arg(100'000)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

VORNA_BENCH_MAIN();
