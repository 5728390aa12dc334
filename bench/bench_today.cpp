// Builds of a day's sections as the Today lists make them on every render: 10,000 and 100,000
// tasks (TodaySampleTasks.hpp), for the stored option "today" (the usual case: a few hundred tasks
// shown) and "allTasks" (every open task shown). A full build, and a render after one changed task
// through the sections a list keeps from its last build: each time another task's title changes,
// and every other time its deadline moves to today and back, so that it enters and leaves the
// Deadlines card or a list. Reports the median of several runs in milliseconds, how many tasks the
// lists show and what share of the renders changed the kept sections; then the goal lines.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "app/Sources/DayTasks/DayTasksSectionsBuilder.hpp"
#include "app/Sources/DayTasks/DayTasksSectionsCache.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/RecordingReporter.hpp"
#include "bench/TodaySampleTasks.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace {

using Vorna::DayTasksSectionsBuilder;
namespace Sample = Vorna::TodaySample;

const Sample::Workspace& workspace(int taskCount) {
  static const Sample::Workspace small = Sample::workspace(10'000);
  static const Sample::Workspace large = Sample::workspace(100'000);
  return taskCount == 10'000 ? small : large;
}

const Platform::Calendar& berlin() {
  static const Platform::Calendar calendar(*Platform::TimeZone::fromIdentifier("Europe/Berlin"),
                                           Platform::Locale("en_US"));
  return calendar;
}

DayTasksSectionsBuilder::Input inputFor(const char* option) {
  return {.date = Sample::now,
          .displayOption = option,
          .highlightDeadlines = true,
          .showPreviousDays = true,
          .context = Vorna::DayTasksContext::todayView,
          .hidesTimedTasks = true};
}

std::size_t shownIn(const Vorna::DayTasksSections& sections) {
  std::size_t shown = sections.deadlineTasks.size();
  for (const auto& list : sections.projectTaskLists) shown += list.tasks.size();
  return shown;
}

void buildSections(benchmark::State& state, const char* option) {
  const Sample::Workspace& w = workspace(static_cast<int>(state.range(0)));
  const DayTasksSectionsBuilder builder{berlin(), Sample::now};
  const auto input = inputFor(option);
  std::size_t shown = 0;
  for (auto _ : state) {
    auto sections = builder.build(w.areas, w.projects, w.tasks, input);
    shown = shownIn(sections);
    benchmark::DoNotOptimize(sections);
  }
  state.counters["shown"] = static_cast<double>(shown);
}

void buildAfterOneChange(benchmark::State& state, const char* option) {
  const Sample::Workspace& w = workspace(static_cast<int>(state.range(0)));
  const DayTasksSectionsBuilder builder{berlin(), Sample::now};
  const auto input = inputFor(option);
  Vorna::DayTasksSectionsCache cache;
  auto tasks = w.tasks;
  builder.build(w.areas, w.projects, tasks, input, cache);
  std::size_t step = 0;
  std::size_t partial = 0;
  std::size_t shown = 0;
  std::optional<Platform::Date> moved;  // the deadline the task had before it moved to today
  for (auto _ : state) {
    state.PauseTiming();
    auto& task = tasks.mutableAt((step / 2 * 7'919) % tasks.size());
    task.title += "!";
    if (step % 2 == 0) {
      moved = task.deadline;
      task.deadline = Sample::now;
    } else {
      task.deadline = moved;
    }
    ++step;
    state.ResumeTiming();
    auto sections = builder.build(w.areas, w.projects, tasks, input, cache);
    partial += cache.lastBuildWasPartial() ? 1 : 0;
    shown = shownIn(sections);
    benchmark::DoNotOptimize(sections);
  }
  state.counters["shown"] = static_cast<double>(shown);
  state.counters["partial"] = static_cast<double>(partial) / static_cast<double>(step);
}

void BM_TodaySections(benchmark::State& state) { buildSections(state, "today"); }
void BM_AllTasksSections(benchmark::State& state) { buildSections(state, "allTasks"); }
void BM_TodaySectionsAfterOneChange(benchmark::State& state) { buildAfterOneChange(state, "today"); }
void BM_AllTasksSectionsAfterOneChange(benchmark::State& state) { buildAfterOneChange(state, "allTasks"); }

BENCHMARK(BM_TodaySections)->Arg(10'000)->Arg(100'000)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTasksSections)->Arg(10'000)->Arg(100'000)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodaySectionsAfterOneChange)->Arg(10'000)->Arg(100'000)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTasksSectionsAfterOneChange)->Arg(10'000)->Arg(100'000)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  VornaBench::RecordingReporter table;
  if (!VornaBench::runBenchmarks(argc, argv, table)) return 1;
  const auto goal = [&table](const char* name, const char* benchmark, double limit) {
    if (const auto ms = table.milliseconds(std::string(benchmark) + "/repeats:9")) VornaBench::reportGoal(name, *ms, "ms", limit);
  };
  goal("today-after-one-change-100k", "BM_TodaySectionsAfterOneChange/100000", 4);
  goal("today-full-100k", "BM_TodaySections/100000", 16);
  goal("all-tasks-after-one-change-100k", "BM_AllTasksSectionsAfterOneChange/100000", 4);
  goal("all-tasks-full-100k", "BM_AllTasksSections/100000", 30);
  benchmark::Shutdown();
  return 0;
}
