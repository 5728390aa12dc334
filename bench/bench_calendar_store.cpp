// The local calendar store on a generated tree like a heavy user's: 10,000 events in 4 calendars
// over five years (2022-2026), about 6 % of them repeating (weekly with COUNT, open weekly and open
// daily series), some with moved occurrences. Measures the
// cold load, a week before the first full read (from the index of the files), a rescan without
// changes, queries of a day, a week, five years and the archive
// warm-up's 20 three-month chunks, and the two heaviest writes: one occurrence edited and a split.
// Goals: the cold load within 1.5 times libical parsing the same files alone (in the same run, the
// two taking turns), and the five-year query at most 2 us an occurrence. The week before the first
// read has no goal of its own: it is the part of bench_startup's first week with events that this
// store does, and that goal line is printed there.

#include <benchmark/benchmark.h>

#include <libical/ical.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <asio/io_context.hpp>
#include <asio/strand.hpp>
#include <fmt/format.h>

#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/CalendarTree.hpp"
#include "bench/PairedRatio.hpp"
#include "bench/RecordingReporter.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"

namespace {

namespace fs = std::filesystem;
using Platform::CalendarSpan;
using Platform::CalendarStore;
using Platform::Date;

using Tree = VornaBench::CalendarTree;
constexpr int eventCount = Tree::eventCount;
constexpr double fiveYears = Tree::fiveYears;
constexpr Date treeStart = Tree::treeStart;

Tree& tree() {
  static Tree shared;
  return shared;
}

CalendarStore& loadedStore() {
  static CalendarStore store(tree().options(), asio::make_strand(tree().io));
  static const bool loaded = (store.calendarsForEvents(), true);
  (void)loaded;
  return store;
}

void loadCold() {
  CalendarStore store(tree().options(), asio::make_strand(tree().io));
  benchmark::DoNotOptimize(store.calendarsForEvents());
}

void coldLoad(benchmark::State& state) {
  tree();  // written before the clock starts
  for (auto _ : state) loadCold();
}
BENCHMARK(coldLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference for the cold load: every event file of the tree read and parsed by libical alone,
// in the same run (no index, no occurrences, no checks). Answers how many files it parsed.
std::size_t parseWithLibicalAlone() {
  std::size_t components = 0;
  for (const auto& entry : fs::recursive_directory_iterator(tree().base / "calendars")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".ics") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    icalcomponent* parsed = icalparser_parse_string(text.c_str());
    if (parsed != nullptr) {
      ++components;
      icalcomponent_free(parsed);
    }
  }
  return components;
}

void libicalParseAlone(benchmark::State& state) {
  tree();
  for (auto _ : state) {
    const auto components = parseWithLibicalAlone();
    if (components != eventCount) state.SkipWithError("libical did not read every file");
    benchmark::DoNotOptimize(components);
  }
}
BENCHMARK(libicalParseAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void rescanWithoutChanges(benchmark::State& state) {
  CalendarStore& store = loadedStore();
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.checkForChanges());
  }
}
BENCHMARK(rescanWithoutChanges)->Unit(benchmark::kMillisecond);

void query(benchmark::State& state, double from, double length) {
  CalendarStore& store = loadedStore();
  const auto predicate = store.predicateForEvents(treeStart.addingTimeInterval(from),
                                                  treeStart.addingTimeInterval(from + length), std::nullopt);
  std::size_t found = 0;
  for (auto _ : state) {
    found = store.eventsMatching(predicate).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["events"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(query, oneDay, 900 * 86400.0, 86400.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(query, oneWeek, 900 * 86400.0, 7 * 86400.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(query, fiveYears, 0.0, fiveYears)->Unit(benchmark::kMillisecond);

// A week before the first full read of a new store, from the files the last full read's index
// cannot rule out (the index written by a full read before the clock starts).
void weekBeforeFirstRead(benchmark::State& state) {
  auto options = tree().options();
  options.indexFile = tree().base / "calendar-index";
  {
    CalendarStore store(options, asio::make_strand(tree().io));
    benchmark::DoNotOptimize(store.calendarsForEvents());
  }
  std::size_t found = 0;
  for (auto _ : state) {
    CalendarStore store(options, asio::make_strand(tree().io));
    found = 0;
    const auto predicate = store.predicateForEvents(treeStart.addingTimeInterval(900 * 86400.0),
                                                    treeStart.addingTimeInterval(907 * 86400.0), std::nullopt);
    if (!store.visitEventsBeforeFirstRead(predicate, [&found](const auto&, std::size_t, std::size_t) { ++found; })) {
      state.SkipWithError("no early read");
    }
  }
  state.counters["events"] = static_cast<double>(found);
}
BENCHMARK(weekBeforeFirstRead)->Unit(benchmark::kMillisecond)->Iterations(5);

void twentyChunks(benchmark::State& state) {
  CalendarStore& store = loadedStore();
  for (auto _ : state) {
    std::size_t found = 0;
    for (int chunk = 0; chunk < 20; ++chunk) {
      const Date from = treeStart.addingTimeInterval(chunk * fiveYears / 20);
      found += store.eventsMatching(store.predicateForEvents(from, from.addingTimeInterval(fiveYears / 20), std::nullopt)).size();
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(twentyChunks)->Unit(benchmark::kMillisecond);

void updateOfAnOccurrence(benchmark::State& state) {
  CalendarStore& store = loadedStore();
  const auto first = store.eventWithIdentifier("bench-20");
  const Date original = first->startDate.addingTimeInterval(14 * 86400);
  int round = 0;
  for (auto _ : state) {
    auto occurrence = store.occurrence("bench-20", original);
    occurrence->title = fmt::format("Edited {}", ++round);
    store.saveEvent(*occurrence, CalendarSpan::thisEvent);
  }
}
BENCHMARK(updateOfAnOccurrence)->Unit(benchmark::kMillisecond)->Iterations(50);

void splitOfASeries(benchmark::State& state) {
  CalendarStore& store = loadedStore();
  int series = 0;
  for (auto _ : state) {
    const std::string identifier = fmt::format("bench-{}", 60 + 20 * (series++ % 400));
    const auto first = store.eventWithIdentifier(identifier);
    // The fourth occurrence, found by a query (a fixed offset may cross a change of daylight saving).
    const auto found = store.eventsMatching(store.predicateForEvents(
        first->startDate.addingTimeInterval(20 * 86400), first->startDate.addingTimeInterval(23 * 86400), std::nullopt));
    for (auto candidate : found) {
      if (candidate.eventIdentifier() == identifier && !candidate.isDetached()) {
        candidate.title = "From here on";
        store.saveEvent(candidate, CalendarSpan::futureEvents);
        break;
      }
    }
  }
}
BENCHMARK(splitOfASeries)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  VornaBench::RecordingReporter reporter;
  if (!VornaBench::runBenchmarks(argc, argv, reporter)) return 1;
  if (const auto ratio = reporter.ratio("coldLoad/iterations:3", "libicalParseAlone/iterations:3")) {
    std::printf("ratio cold load / libical parsing alone: %.2f\n", *ratio);
    // The goal's figure: both taking turns, so that a machine changing speed cannot tilt it.
    const auto paired = VornaBench::timeInPairs(
        7, [] { return VornaBench::timedMs(loadCold); },
        [] { return VornaBench::timedMs([] { benchmark::DoNotOptimize(parseWithLibicalAlone()); }); });
    paired.print("cold load / libical parsing alone");
    VornaBench::reportGoal("calendar-cold-load-10k-vs-libical", paired.medianRatio(), "x", 1.5);
  }
  const auto fiveYearsMs = reporter.milliseconds("query/fiveYears");
  const auto occurrences = reporter.counter("query/fiveYears", "events");
  if (fiveYearsMs && occurrences && *occurrences > 0) {
    VornaBench::reportGoal("calendar-five-years-per-occurrence", *fiveYearsMs * 1000 / *occurrences, "us", 2);
  }
  benchmark::Shutdown();
  return 0;
}
