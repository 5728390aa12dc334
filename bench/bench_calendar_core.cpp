// The calendar core on the generated tree of the local calendars (bench/CalendarTree.hpp: 10,000
// events in 4 calendars over five years). Fetches through the local calendar control, each with a
// fresh fetch coordinator so that every iteration reads:
// - a week through fetchEvents and applyFetchedEvents into an "allEvents" of 10,000 that already
//   holds the week (a steady refetch that changes nothing), against the store's own query of the
//   week: goal at most 2.0 times;
// - five years through fetchEvents (conversion, de-duplication by occurrence), against the store's
//   own query of the five years: goal at most 1.5 times.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchCoordinator.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/CalendarTree.hpp"
#include "bench/RecordingReporter.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"

namespace {

using Platform::Date;
using VornaBench::CalendarTree;

// A week in the middle of the tree, from midnight in Berlin (in summer), and the whole tree.
const Date weekStart = CalendarTree::treeStart.addingTimeInterval(900 * 86400.0 - 7200);
const Date weekEnd = weekStart.addingTimeInterval(7 * 86400.0);
const Date yearsStart = CalendarTree::treeStart.addingTimeInterval(-3600);
const Date yearsEnd = yearsStart.addingTimeInterval(1826 * 86400.0);

struct Fetching {
  CalendarTree tree;
  Platform::TestMainLoop loop;
  std::shared_ptr<Vorna::AppleCalendarControl> control;
  std::unique_ptr<Platform::CalendarStore> store;  // the reference: the same folder, read directly
  Platform::DependencyValues values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::live);

  Fetching() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    values.set<Vorna::EventCacheManagerKey>(std::make_shared<Vorna::EventCacheManager>());
    Platform::DependencyValues::setProcessDefault(values);
    Vorna::AppleCalendarControl::StoreSettings settings;
    settings.root = tree.base / "calendars";
    settings.historyRoot = tree.base / "history";
    settings.watch = false;
    control = std::make_shared<Vorna::AppleCalendarControl>(settings);
    store = std::make_unique<Platform::CalendarStore>(tree.options(), loop.executor());
    store->calendarsForEvents();  // loaded before any clock starts
    fresh();
    const auto all = fetch(yearsStart, yearsEnd);
    const auto week = fetch(weekStart, weekEnd);
    // "allEvents" of 10,000: the week and the events before it.
    std::vector<ZelCore::Event> held = week;
    for (const auto& event : all) {
      if (held.size() >= 10'000) break;
      if (event.endDate <= weekStart) held.push_back(event);
    }
    Platform::Shared(Vorna::SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>(held));
  }

  // A new coordinator, so the next fetch of a window is allowed.
  void fresh() {
    auto withCoordinator = values;
    withCoordinator.set<Vorna::CalendarFetchCoordinatorKey>(std::make_shared<Vorna::CalendarFetchCoordinator>());
    Platform::DependencyValues::setProcessDefault(withCoordinator);
  }

  std::vector<ZelCore::Event> fetch(Date start, Date end) {
    fresh();
    return loop.runToCompletion(control->fetchEvents(Vorna::CalendarFetchRange::customRange(start, end),
                                                     Vorna::GoogleCalendarRequestPriority::userInitiated))
        .value_or(std::vector<ZelCore::Event>{});
  }
};

Fetching& fetching() {
  static Fetching shared;
  return shared;
}

void storeQuery(benchmark::State& state, Date start, Date end) {
  auto& f = fetching();
  std::size_t count = 0;
  for (auto _ : state) {
    const auto events = f.store->eventsMatching(f.store->predicateForEvents(start, end, std::nullopt));
    count = events.size();
    benchmark::DoNotOptimize(events.data());
  }
  state.counters["events"] = static_cast<double>(count);
}
BENCHMARK_CAPTURE(storeQuery, week, weekStart, weekEnd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(storeQuery, fiveYears, yearsStart, yearsEnd)->Unit(benchmark::kMillisecond);

void weekRefetch(benchmark::State& state) {
  auto& f = fetching();
  const auto before = Platform::Shared(Vorna::SharedKeys::allEvents).value().revision();
  for (auto _ : state) {
    auto events = f.fetch(weekStart, weekEnd);
    f.loop.runToCompletion(f.control->applyFetchedEvents(std::move(events), weekStart, weekEnd));
  }
  state.counters["changed"] = Platform::Shared(Vorna::SharedKeys::allEvents).value().revision() != before ? 1 : 0;
}
BENCHMARK(weekRefetch)->Unit(benchmark::kMillisecond);

void fiveYearFetch(benchmark::State& state) {
  auto& f = fetching();
  std::size_t count = 0;
  for (auto _ : state) {
    const auto events = f.fetch(yearsStart, yearsEnd);
    count = events.size();
    benchmark::DoNotOptimize(events.data());
  }
  state.counters["events"] = static_cast<double>(count);
}
BENCHMARK(fiveYearFetch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  VornaBench::RecordingReporter reporter;
  if (!VornaBench::runBenchmarks(argc, argv, reporter)) return 1;
  if (const auto ratio = reporter.ratio("weekRefetch", "storeQuery/week")) {
    std::printf("ratio week fetch and publish / store query: %.2f\n", *ratio);
    VornaBench::reportGoal("calendar-week-refetch-vs-store-query", *ratio, "x", 2.0);
  }
  if (const auto ratio = reporter.ratio("fiveYearFetch", "storeQuery/fiveYears")) {
    std::printf("ratio five-year fetch / store query: %.2f\n", *ratio);
    VornaBench::reportGoal("calendar-five-year-fetch-vs-store-query", *ratio, "x", 1.5);
  }
  benchmark::Shutdown();
  return 0;
}
