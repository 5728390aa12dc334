// The task search as the search bar runs it on every keystroke: 100,000 tasks, completed ones
// included, at most 50 hits (the tasks of SearchSampleTasks.hpp). The plain search over the task
// list per query; the search bar's table: its build, its update after one changed task, and the
// searches of queries typed key by key and deleted again, in ms per keystroke (median and slowest,
// and the median of the first key, which has no earlier matches to narrow), with the hits of the
// whole query and the table's size; then the goal lines of the keystrokes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "app/Sources/Search/LocalSearch.hpp"
#include "app/Sources/Search/TaskSearchIndex.hpp"
#include "app/Sources/Search/TaskSearchTable.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/RecordingReporter.hpp"
#include "bench/SearchSampleTasks.hpp"
#include "platform/Base/Locale.hpp"

namespace {

using Vorna::TaskUtils::TaskSearchOptions;
using ZelCore::TaskDo;
namespace Sample = Vorna::SearchSample;

// Measures two ways to search the same sample data: a plain scan of the task list for a fixed
// query, and the table-backed index that is fed one keystroke after another. Tasks, projects and
// locale are built on first use and shared by the benchmarks, which fetch them before their timed
// loops. The keystroke benchmarks time each key themselves and publish the figures as named
// counters. main reads those counters back by benchmark and counter name to write the goal lines,
// so the names in both places have to agree.
constexpr int taskCount = 100'000;

const Platform::IdentifiedArray<TaskDo>& sampleTasks() {
  static const auto tasks = Sample::tasks(taskCount);
  return tasks;
}

const std::vector<TaskDo>& sampleTaskList() {
  // A copy of the elements as a plain vector, which the plain search takes; made once, so no
  // benchmark times the copying.
  static const auto list = sampleTasks().elements();
  return list;
}

const Platform::IdentifiedArray<ZelCore::Project>& sampleProjects() {
  static const auto projects = Sample::projects();
  return projects;
}

const Platform::Locale& english() {
  // Kept for the whole process, as the tables are given its address and not a copy.
  static const Platform::Locale locale("en_US");
  return locale;
}

void searchFor(benchmark::State& state, const std::string& query) {
  const auto& tasks = sampleTaskList();
  const auto& projects = sampleProjects();
  const auto options = TaskSearchOptions::forDay(query, true, 50, std::nullopt);
  std::size_t hits = 0;
  for (auto _ : state) {
    auto found = Vorna::TaskUtils::searchTasks(tasks, projects, options, Sample::now, english());
    hits = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_SearchShortQuery(benchmark::State& state) { searchFor(state, "pa"); }
void BM_SearchLongQuery(benchmark::State& state) { searchFor(state, "quarterly budget review"); }
void BM_SearchAccentedQuery(benchmark::State& state) { searchFor(state, "café"); }
void BM_SearchEmptyQuery(benchmark::State& state) { searchFor(state, ""); }

BENCHMARK(BM_SearchShortQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchLongQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAccentedQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchEmptyQuery)->Unit(benchmark::kMillisecond);

// --- the search bar's table ----------------------------------------------------------------------

void BM_TableBuild(benchmark::State& state) {
  const auto& tasks = sampleTasks();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The null pointer stands where the update benchmark passes its previous table, so each pass
    // builds from nothing. The table is destroyed at the end of the pass, which is timed as well.
    const Vorna::TaskSearchTable table(tasks, false, nullptr, &english());
    bytes = table.bytes();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["table_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_TableBuild)->Unit(benchmark::kMillisecond);

void BM_TableUpdateAfterOneChangedTask(benchmark::State& state) {
  const auto& tasks = sampleTasks();
  // Built outside the loop and never replaced, so each pass meets the same difference of one
  // title, that of the task at index 50,000.
  const Vorna::TaskSearchTable previous(tasks, false, nullptr, &english());
  auto changed = tasks;
  changed.mutableAt(taskCount / 2).title += " changed";
  std::size_t folded = 0;
  for (auto _ : state) {
    const Vorna::TaskSearchTable table(changed, false, &previous, &english());
    folded = table.foldedTexts();
    benchmark::DoNotOptimize(folded);
  }
  state.counters["refolded"] = static_cast<double>(folded);
}
BENCHMARK(BM_TableUpdateAfterOneChangedTask)->Unit(benchmark::kMillisecond);

void typeAndDelete(benchmark::State& state, const std::string& query) {
  const auto& tasks = sampleTasks();
  const auto& projects = sampleProjects();
  Vorna::TaskSearchIndex index;
  index.prepare(tasks, english());
  const auto keys = Sample::keystrokes(query);
  // Both lists gather the keys of all bursts in this run, so the median and the slowest are taken
  // over every burst, not over one.
  std::vector<double> times;
  std::vector<double> firstKeys;
  std::size_t hits = 0;
  for (auto _ : state) {
    // A query no task holds starts the next burst afresh, so its first key scans the whole table.
    state.PauseTiming();
    index.search(tasks, projects, Vorna::LocalSearch::taskRequest("#"), Sample::now, english());
    // The pause affects only the benchmark's own time. The figures per key come from the separate
    // clock below, which does not cover the reset search either.
    state.ResumeTiming();
    for (const auto& typed : keys) {
      const auto started = std::chrono::steady_clock::now();
      auto found = index.search(tasks, projects, Vorna::LocalSearch::taskRequest(typed), Sample::now, english());
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
      // Compares addresses, not texts, because the text of the first key can come up again while
      // the query is deleted. This needs the loop variable to stay a reference.
      if (&typed == &keys.front()) firstKeys.push_back(times.back());
      // Only the whole query counts; otherwise the hits of the last, shortened text would be
      // reported.
      if (typed == query) hits = found.size();
      benchmark::DoNotOptimize(found);
    }
  }
  std::sort(times.begin(), times.end());
  std::sort(firstKeys.begin(), firstKeys.end());
  state.counters["keys"] = static_cast<double>(keys.size());
  // Needs the sorting above. With an even count this is the upper of the two middle values: of 4
  // times, index 2.
  state.counters["first_key_ms"] = firstKeys[firstKeys.size() / 2];
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["slowest_ms"] = times.back();
  state.counters["hits"] = static_cast<double>(hits);
  // The table is dereferenced unchecked, so this relies on the index having been prepared before
  // the loop.
  state.counters["table_MB"] = static_cast<double>(index.table()->bytes()) / 1e6;
}

void BM_TypeQuarterlyBudget(benchmark::State& state) { typeAndDelete(state, "quarterly budget"); }
void BM_TypePay(benchmark::State& state) { typeAndDelete(state, "pay"); }
void BM_TypeCafe(benchmark::State& state) { typeAndDelete(state, "café"); }

BENCHMARK(BM_TypeQuarterlyBudget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypePay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeCafe)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  VornaBench::RecordingReporter table;
  if (!VornaBench::runBenchmarks(argc, argv, table)) return 1;
  // The first name goes into the goal line, the second finds the benchmark. std::pair turns the
  // literals into pointers, so entries of different lengths share one type.
  for (const auto& [query, benchmark] : {std::pair{"quarterly-budget", "BM_TypeQuarterlyBudget"},
                                         std::pair{"pay", "BM_TypePay"}, std::pair{"cafe", "BM_TypeCafe"}}) {
    const auto median = table.counter(benchmark, "median_ms");
    const auto slowest = table.counter(benchmark, "slowest_ms");
    // A benchmark without both counters gets no goal lines, and the others are still reported.
    if (!median || !slowest) continue;
    // The "100k" is fixed text and has to be changed together with taskCount.
    VornaBench::reportGoal(std::string("search-keystroke-median-") + query + "-100k", *median, "ms", 1);
    VornaBench::reportGoal(std::string("search-keystroke-slowest-") + query + "-100k", *slowest, "ms", 5);
  }
  benchmark::Shutdown();
  return 0;
}
