// The calendar core's costs, each against a plain reference in the same run.
//
// On the generated tree of the local calendars (bench/CalendarTree.hpp: 10,000 events in 4
// calendars over five years), fetches through the local calendar control, each with a fresh fetch
// coordinator so that every iteration reads:
// - a week through fetchEvents and applyFetchedEvents into an "allEvents" of 10,000 that already
//   holds the week (a steady refetch that changes nothing), against the store's own query of the
//   week: goal at most 2.0 times;
// - five years through fetchEvents (conversion, de-duplication by occurrence), against the store's
//   own query of the five years: goal at most 1.5 times.
//
// On a 10,000-event "allEvents.json", against nlohmann's plain parse of the file (a fresh cache for
// every iteration, made outside the timing):
// - loading it into the cache (read, decode, one event per occurrence, sort): goal at most 2.0 times;
// - upsertEvents of an unchanged "allEvents" (merge, sort, prune, encode, atomic write, widget
//   file): goal at most 3.0 times.
//
// The table times each side alone; the goals' figures come from rounds in which the two sides take
// turns (bench/PairedRatio.hpp), which a machine changing speed cannot tilt.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchCoordinator.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/CalendarTree.hpp"
#include "bench/PairedRatio.hpp"
#include "bench/RecordingReporter.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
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
    std::vector<ZelCore::Event> events = week;
    for (const auto& event : all) {
      if (events.size() >= 10'000) break;
      if (event.endDate <= weekStart) events.push_back(event);
    }
    held = Platform::IdentifiedArray<ZelCore::Event>(std::move(events));
    holdWeek();
  }

  // "allEvents" as the week's refetch expects to find it (the cache's benches replace it).
  void holdWeek() const { Platform::Shared(Vorna::SharedKeys::allEvents).set(held); }
  Platform::IdentifiedArray<ZelCore::Event> held;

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
// A five-year read takes a tenth of a second or more, so both sides run for two seconds: a single
// iteration on a busy machine says little.
BENCHMARK_CAPTURE(storeQuery, fiveYears, yearsStart, yearsEnd)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The week's refetch as the sync manager makes it: the fetched list is awaited (moved, not copied
// out of a finished task) and handed on to be published.
Platform::Async<void> refetchWeek(const Vorna::AppleCalendarControl& control) {
  auto fetching = control.fetchEvents(Vorna::CalendarFetchRange::customRange(weekStart, weekEnd),
                                      Vorna::GoogleCalendarRequestPriority::userInitiated);
  if (auto events = co_await std::move(fetching)) {
    auto applying = control.applyFetchedEvents(std::move(*events), weekStart, weekEnd);
    co_await std::move(applying);
  }
}

void weekRefetch(benchmark::State& state) {
  auto& f = fetching();
  const auto before = Platform::Shared(Vorna::SharedKeys::allEvents).value().revision();
  for (auto _ : state) {
    f.fresh();
    f.loop.runToCompletion(refetchWeek(*f.control));
  }
  state.counters["changed"] = Platform::Shared(Vorna::SharedKeys::allEvents).value().revision() != before ? 1 : 0;
}
BENCHMARK(weekRefetch)->Unit(benchmark::kMillisecond);

// The five years as a caller awaits them: the list is moved out of the finished fetch into `into`,
// not copied out of a finished task as the setup's fetch does.
Platform::Async<void> fetchYears(const Vorna::AppleCalendarControl& control, std::vector<ZelCore::Event>& into) {
  auto fetching = control.fetchEvents(Vorna::CalendarFetchRange::customRange(yearsStart, yearsEnd),
                                      Vorna::GoogleCalendarRequestPriority::userInitiated);
  if (auto events = co_await std::move(fetching)) into = std::move(*events);
}

void fiveYearFetch(benchmark::State& state) {
  auto& f = fetching();
  std::size_t count = 0;
  for (auto _ : state) {
    f.fresh();
    std::vector<ZelCore::Event> events;
    f.loop.runToCompletion(fetchYears(*f.control, events));
    count = events.size();
    benchmark::DoNotOptimize(events.data());
  }
  state.counters["events"] = static_cast<double>(count);
}
BENCHMARK(fiveYearFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// -- The event cache.

using Vorna::EventCacheManager;

constexpr int eventCount = 10'000;
const Date now = Platform::Date::fromTimeIntervalSince1970(1'781'000'000);  // June 2026

// Events as a planner holds them: a year around now, a tenth of them repeating, some with people.
std::vector<ZelCore::Event> sampleEvents() {
  std::vector<ZelCore::Event> events;
  events.reserve(eventCount);
  for (int i = 0; i < eventCount; ++i) {
    ZelCore::Event event;
    event.eventID = fmt::format("{:08X}-5C1E-4D7A-9B3F-{:012X}", i * 7919, i);
    event.id = fmt::format("apple:{}:{}", event.eventID, 1'765'000'000 + i * 3'150);
    event.calendarID = i % 3 == 0 ? "work" : "personal";
    event.color = i % 3 == 0 ? "3366FF" : "FF9500";
    event.source = ZelCore::CalendarSource::appleCalendar();
    event.startDate = Platform::Date::fromTimeIntervalSince1970(1'765'000'000.0 + i * 3'150.0);
    event.endDate = event.startDate.addingTimeInterval(i % 4 == 0 ? 1800 : 3600);
    event.isAllDay = i % 25 == 0;
    event.title = fmt::format("Meeting about topic {}", i % 97);
    event.notes = i % 5 == 0 ? "Agenda: review the plan, decide the next steps, share the notes." : "";
    if (i % 7 == 0) event.location = "Room 4.12";
    if (i % 11 == 0) event.url = "https://meet.example.com/abc-defg-hij";
    if (i % 10 == 0) {
      event.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;COUNT=10"};
      event.recurringEventId = event.eventID;
      event.originalStartTime = event.startDate;
    }
    if (i % 6 == 0) {
      event.attendees = {ZelCore::Participant(std::nullopt, std::nullopt, "Ann", "ann@example.com", false,
                                              ZelCore::ResponseStatus::accepted),
                         ZelCore::Participant(std::nullopt, std::nullopt, "Me", "me@example.com", true,
                                              ZelCore::ResponseStatus::needsAction)};
    }
    events.push_back(std::move(event));
  }
  return events;
}

std::filesystem::path cacheFile() { return Vorna::SharedKeys::appGroupFileURL("allEvents.json"); }

// The bench's dependencies: a pinned `date` on a loop of its own.
struct Runtime {
  Runtime() {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::live);
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(now));
    Platform::DependencyValues::setProcessDefault(values);
  }
  Platform::TestMainLoop loop;
};

void writeSampleFile() {
  static const std::string bytes = EventCacheManager::encodeCacheFile(sampleEvents());
  Platform::writeFileAtomically(cacheFile(), bytes);
}

void plainParse(benchmark::State& state) {
  writeSampleFile();
  for (auto _ : state) {
    const auto bytes = Platform::readFileIfExists(cacheFile());
    auto parsed = nlohmann::json::parse(*bytes);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(plainParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void cacheLoad(benchmark::State& state) {
  Runtime runtime;
  writeSampleFile();
  std::size_t loaded = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto cache = std::make_shared<EventCacheManager>();
    state.ResumeTiming();
    loaded = runtime.loop.runToCompletion(cache->loadCachedEvents()).size();
  }
  state.counters["events"] = static_cast<double>(loaded);
}
BENCHMARK(cacheLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void upsertUnchanged(benchmark::State& state) {
  Runtime runtime;
  const auto events = sampleEvents();
  Platform::Shared{Vorna::SharedKeys::allEvents}.set(Platform::IdentifiedArray<ZelCore::Event>(events));
  for (auto _ : state) {
    state.PauseTiming();
    // A cache already holding the same events, read before the timing starts.
    writeSampleFile();
    auto cache = std::make_shared<EventCacheManager>();
    static_cast<void>(runtime.loop.runToCompletion(cache->loadCachedEvents()));
    state.ResumeTiming();
    runtime.loop.runToCompletion(cache->upsertEvents());
  }
}
BENCHMARK(upsertUnchanged)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  VornaBench::RecordingReporter reporter;
  if (!VornaBench::runBenchmarks(argc, argv, reporter)) return 1;
  // The table's ratios, each side timed alone, one after the other.
  for (const auto& [label, ours, reference] :
       {std::tuple{"week fetch and publish / store query", "weekRefetch", "storeQuery/week"},
        std::tuple{"five-year fetch / store query", "fiveYearFetch/min_time:2.000", "storeQuery/fiveYears/min_time:2.000"},
        std::tuple{"cache load / plain parse", "cacheLoad/min_time:1.000", "plainParse/min_time:1.000"},
        std::tuple{"unchanged upsert / plain parse", "upsertUnchanged/min_time:1.000", "plainParse/min_time:1.000"}}) {
    if (const auto ratio = reporter.ratio(ours, reference)) std::printf("ratio %s: %.2f\n", label, *ratio);
  }
  // The goals' figures: both sides taking turns, for each job the table ran.
  using VornaBench::timedMs;
  const auto ran = [&reporter](const char* name) { return reporter.milliseconds(name).has_value(); };
  if (ran("weekRefetch") || ran("fiveYearFetch/min_time:2.000")) {
    auto& f = fetching();
    f.holdWeek();
    const auto storeQuery = [&f](Date start, Date end) {
      return [&f, start, end] {
        return timedMs([&] {
          const auto events = f.store->eventsMatching(f.store->predicateForEvents(start, end, std::nullopt));
          benchmark::DoNotOptimize(events.data());
        });
      };
    };
    if (ran("weekRefetch")) {
      const auto week = VornaBench::timeInPairs(
          31,
          [&f] {
            f.fresh();
            return timedMs([&f] { f.loop.runToCompletion(refetchWeek(*f.control)); });
          },
          storeQuery(weekStart, weekEnd));
      week.print("week fetch and publish / store query");
      VornaBench::reportGoal("calendar-week-refetch-vs-store-query", week.medianRatio(), "x", 2.0);
    }
    if (ran("fiveYearFetch/min_time:2.000")) {
      const auto years = VornaBench::timeInPairs(
          9,
          [&f] {
            f.fresh();
            return timedMs([&f] {
              std::vector<ZelCore::Event> events;
              f.loop.runToCompletion(fetchYears(*f.control, events));
              benchmark::DoNotOptimize(events.data());
            });
          },
          storeQuery(yearsStart, yearsEnd));
      years.print("five-year fetch / store query");
      VornaBench::reportGoal("calendar-five-year-fetch-vs-store-query", years.medianRatio(), "x", 1.5);
    }
  }
  if (ran("cacheLoad/min_time:1.000") || ran("upsertUnchanged/min_time:1.000")) {
    Runtime runtime;
    const auto parse = [] {
      return timedMs([] {
        const auto bytes = Platform::readFileIfExists(cacheFile());
        auto parsed = nlohmann::json::parse(*bytes);
        benchmark::DoNotOptimize(parsed);
      });
    };
    if (ran("cacheLoad/min_time:1.000")) {
      const auto load = VornaBench::timeInPairs(
          9,
          [&runtime] {
            writeSampleFile();
            auto cache = std::make_shared<EventCacheManager>();
            return timedMs([&] { benchmark::DoNotOptimize(runtime.loop.runToCompletion(cache->loadCachedEvents()).size()); });
          },
          [&parse] {
            writeSampleFile();
            return parse();
          });
      load.print("cache load / plain parse");
      VornaBench::reportGoal("event-cache-load-10k-vs-parse", load.medianRatio(), "x", 2.0);
    }
    if (ran("upsertUnchanged/min_time:1.000")) {
      Platform::Shared{Vorna::SharedKeys::allEvents}.set(Platform::IdentifiedArray<ZelCore::Event>(sampleEvents()));
      const auto upsert = VornaBench::timeInPairs(
          9,
          [&runtime] {
            // A cache already holding the same events, read before the timing starts.
            writeSampleFile();
            auto cache = std::make_shared<EventCacheManager>();
            static_cast<void>(runtime.loop.runToCompletion(cache->loadCachedEvents()));
            return timedMs([&] { runtime.loop.runToCompletion(cache->upsertEvents()); });
          },
          [&parse] {
            writeSampleFile();
            return parse();
          });
      upsert.print("unchanged upsert / plain parse");
      VornaBench::reportGoal("event-cache-upsert-10k-vs-parse", upsert.medianRatio(), "x", 3.0);
    }
  }
  benchmark::Shutdown();
  return 0;
}
