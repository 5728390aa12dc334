// The calendar core's costs on 10,000 events, each against a plain parse of the same file:
// - loading "allEvents.json" into a fresh cache (read, decode, one event per occurrence, sort);
// - upsertEvents of an unchanged "allEvents" (merge, sort, prune, encode, atomic write, widget file).
// A fresh cache is made for every iteration, outside the timing.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/RecordingReporter.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace {

using Vorna::EventCacheManager;

constexpr int eventCount = 10'000;
const Platform::Date now = Platform::Date::fromTimeIntervalSince1970(1'781'000'000);  // June 2026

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
  if (const auto ratio = reporter.ratio("cacheLoad/min_time:1.000", "plainParse/min_time:1.000")) {
    std::printf("ratio cache load / plain parse: %.2f\n", *ratio);
    VornaBench::reportGoal("event-cache-load-10k-vs-parse", *ratio, "x", 2.0);
  }
  if (const auto ratio = reporter.ratio("upsertUnchanged/min_time:1.000", "plainParse/min_time:1.000")) {
    std::printf("ratio unchanged upsert / plain parse: %.2f\n", *ratio);
    VornaBench::reportGoal("event-cache-upsert-10k-vs-parse", *ratio, "x", 3.0);
  }
  benchmark::Shutdown();
  return 0;
}
