// The event search as the search bar runs it on every keystroke: 20,000 events of mixed titles,
// notes and locations (accents, decomposed accents, CJK and meeting links), all-day and cancelled
// ones among them. The bar's index is prepared once; "weekly sync", "zoom" and "café" are typed key
// by key and deleted again, in ms per keystroke (median and slowest). The plain reference looks for
// the same terms with std::string_view::find over lower-cased copies made beforehand, in one pass,
// per keystroke. Then the goal lines: the slowest keystroke against the 8.3 ms frame, and the
// median against the reference.
//
// Then one incremental sync result as a busy calendar gives it (50 changes: 40 changed or new
// events, 10 cancelled ids of which one names a series with 20 instances) applied into an
// "allEvents" of 10,000 Google events and an event cache of the same 10,000, warm in memory: the
// cache's one write and widget refresh, the pending creations and the live list. The reference is
// one encode plus atomic write of that 10,000-event cache file, measured in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventSearchIndex.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Search/LocalSearch.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/GoogleSampleEvent.hpp"
#include "bench/PairedRatio.hpp"
#include "bench/RecordingReporter.hpp"
#include "bench/SearchSampleTasks.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/GoogleApi/Event.hpp"
#include "platform/Shared/Shared.hpp"

namespace {

using ZelCore::Event;
namespace Sample = Vorna::SearchSample;

constexpr int eventCount = 20'000;
constexpr double frameMilliseconds = 8.3;

const std::vector<std::string> meetingLinks{"https://meet.google.com/abc-defg-hij", "https://acme.zoom.us/j/81234567",
                                            "https://teams.microsoft.com/l/meetup-join/19%3a", "zoom.us/j/99"};
const std::vector<std::string> eventWords{"weekly", "sync",   "standup", "review", "planning", "lunch", "1:1",
                                          "retro",  "Weekly", "Sync",    "demo",   "offsite",  "call",  "zoom"};

std::string eventPhrase(std::mt19937& random, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (!out.empty()) out += ' ';
    const auto pick = random() % 10;
    if (pick < 4) {
      out += eventWords[random() % eventWords.size()];
    } else if (pick < 6) {
      out += Sample::accentedWords[random() % Sample::accentedWords.size()];
    } else if (pick == 6) {
      out += Sample::wideWords[random() % Sample::wideWords.size()];
    } else {
      out += Sample::plainWords[random() % Sample::plainWords.size()];
    }
  }
  return out;
}

const std::shared_ptr<const std::vector<Event>>& sampleEvents() {
  static const auto events = [] {
    std::mt19937 random(7);
    auto made = std::make_shared<std::vector<Event>>();
    made->reserve(eventCount);
    for (int i = 0; i < eventCount; ++i) {
      Event e;
      e.id = "EVENT-" + std::to_string(i);
      e.eventID = e.id + "@google.com";
      e.calendarID = "calendar-" + std::to_string(i % 8);
      e.color = "#3E95FF";
      e.source = ZelCore::CalendarSource::googleCalendar("ann@example.com");
      e.title = eventPhrase(random, 2 + static_cast<int>(random() % 3));
      if (random() % 2 == 0) e.notes = eventPhrase(random, 5 + static_cast<int>(random() % 30));
      if (random() % 4 == 0) e.notes += "\nVideo call: " + meetingLinks[random() % meetingLinks.size()];
      if (random() % 3 == 0) e.location = random() % 2 == 0 ? eventPhrase(random, 2) : meetingLinks[random() % meetingLinks.size()];
      e.isAllDay = random() % 10 == 0;
      if (random() % 25 == 0) e.status = ZelCore::EventStatus::cancelled;
      e.startDate = Sample::now.addingTimeInterval(static_cast<double>(random() % 120) * 86'400.0 - 60 * 86'400.0);
      e.endDate = e.startDate.addingTimeInterval(3600);
      made->push_back(std::move(e));
    }
    return std::shared_ptr<const std::vector<Event>>(std::move(made));
  }();
  return events;
}

const Platform::IdentifiedArray<ZelCore::UserCalendar>& sampleCalendars() {
  static const auto calendars = [] {
    Platform::IdentifiedArray<ZelCore::UserCalendar> made;
    for (int i = 0; i < 8; ++i) {
      made.append(ZelCore::UserCalendar(ZelCore::AccessRole::owner, "#3E95FF", "calendar-" + std::to_string(i),
                                        "Calendar " + std::to_string(i),
                                        ZelCore::CalendarSource::googleCalendar("ann@example.com")));
    }
    return made;
  }();
  return calendars;
}

const Platform::Locale& english() {
  static const Platform::Locale locale("en_US");
  return locale;
}

struct Figures {
  double median = 0;
  double slowest = 0;
};

Figures figuresOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {.median = times[times.size() / 2], .slowest = times.back()};
}

void typeAndDelete(benchmark::State& state, const std::string& query) {
  const auto& events = sampleEvents();
  Vorna::EventSearchIndex index;
  index.prepare(events);
  const auto keys = Sample::keystrokes(query);
  std::vector<double> times;
  std::size_t hits = 0;
  for (auto _ : state) {
    // A query no event holds ends the burst, so the first key scans every event.
    state.PauseTiming();
    index.search(*events, sampleCalendars(), Vorna::LocalSearch::eventRequest("#"), Sample::now, english());
    state.ResumeTiming();
    for (const auto& typed : keys) {
      const auto started = std::chrono::steady_clock::now();
      auto found = index.search(*events, sampleCalendars(), Vorna::LocalSearch::eventRequest(typed), Sample::now, english());
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
      if (typed == query) hits = found.size();
      benchmark::DoNotOptimize(found);
    }
  }
  const auto figures = figuresOf(times);
  state.counters["keys"] = static_cast<double>(keys.size());
  state.counters["median_ms"] = figures.median;
  state.counters["slowest_ms"] = figures.slowest;
  state.counters["hits"] = static_cast<double>(hits);
}

// The reference: the same terms, found with std::string_view::find over lower-cased copies made
// beforehand, in one pass over the events; no scoring, no order.
void plainReference(benchmark::State& state, const std::string& query) {
  struct Lowered {
    std::string title, notes, location;
  };
  std::vector<Lowered> lowered;
  for (const auto& e : *sampleEvents()) {
    lowered.push_back({Vorna::EventUtils::foldedForSearch(e.title), Vorna::EventUtils::foldedForSearch(e.notes),
                       Vorna::EventUtils::foldedForSearch(e.location.value_or(""))});
  }
  const auto keys = Sample::keystrokes(query);
  std::vector<std::vector<std::string>> terms;
  for (const auto& typed : keys) terms.push_back(Vorna::EventUtils::searchTerms(typed));
  std::vector<double> times;
  for (auto _ : state) {
    for (const auto& keyTerms : terms) {
      const auto started = std::chrono::steady_clock::now();
      std::size_t found = 0;
      for (const Lowered& l : lowered) {
        for (const std::string& term : keyTerms) {
          if (std::string_view(l.title).find(term) != std::string_view::npos ||
              std::string_view(l.notes).find(term) != std::string_view::npos ||
              std::string_view(l.location).find(term) != std::string_view::npos) {
            ++found;
            break;
          }
        }
      }
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
      benchmark::DoNotOptimize(found);
    }
  }
  const auto figures = figuresOf(times);
  state.counters["median_ms"] = figures.median;
  state.counters["slowest_ms"] = figures.slowest;
}

// The plain search, as the assistant's tools call it, for comparison.
void plainSearch(benchmark::State& state, const std::string& query) {
  const auto& events = sampleEvents();
  std::size_t hits = 0;
  for (auto _ : state) {
    auto found = Vorna::EventUtils::searchEvents(*events, sampleCalendars(), Vorna::LocalSearch::eventRequest(query),
                                                 Sample::now, english());
    hits = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_IndexPrepare(benchmark::State& state) {
  for (auto _ : state) {
    Vorna::EventSearchIndex index;
    index.prepare(sampleEvents());
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_IndexPrepare)->Unit(benchmark::kMillisecond);

void BM_TypeWeeklySync(benchmark::State& state) { typeAndDelete(state, "weekly sync"); }
void BM_TypeZoom(benchmark::State& state) { typeAndDelete(state, "zoom"); }
void BM_TypeCafe(benchmark::State& state) { typeAndDelete(state, "caf\u00e9"); }
void BM_ReferenceWeeklySync(benchmark::State& state) { plainReference(state, "weekly sync"); }
void BM_ReferenceZoom(benchmark::State& state) { plainReference(state, "zoom"); }
void BM_ReferenceCafe(benchmark::State& state) { plainReference(state, "caf\u00e9"); }
void BM_PlainSearchWeeklySync(benchmark::State& state) { plainSearch(state, "weekly sync"); }

BENCHMARK(BM_TypeWeeklySync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeCafe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceWeeklySync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceCafe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSearchWeeklySync)->Unit(benchmark::kMillisecond);

// -- Applying a sync result.

constexpr double syncNow = 819'016'200.0;  // 2026-12-15T08:30:00Z
constexpr int syncedEventCount = 10'000;
constexpr int seriesInstances = 20;
const std::string syncAccount = "ann@example.com";

// 10,000 events of one calendar as the sync maps them; the last 20 are instances of one series.
const std::vector<Event>& syncedEvents() {
  static const auto events = [] {
    std::vector<Event> made;
    made.reserve(syncedEventCount);
    for (int i = 0; i < syncedEventCount; ++i) {
      auto json = VornaBench::googleSampleEvent(i, syncNow);
      json["id"] = "event" + std::to_string(i);
      json["iCalUID"] = "event" + std::to_string(i) + "@google.com";
      if (i >= syncedEventCount - seriesInstances) json["recurringEventId"] = "weekly-series";
      auto event = Vorna::EventUtils::makeEvent(Platform::GoogleApi::Event::decode(json), "primary", "#3E95FF", syncAccount);
      made.push_back(std::move(*event));
    }
    return made;
  }();
  return events;
}

// 35 changed events, 5 new ones, 9 cancelled single events and the cancelled series.
Vorna::GoogleCalendarIncrementalSyncResult syncResult() {
  Vorna::GoogleCalendarIncrementalSyncResult result;
  const auto& events = syncedEvents();
  for (int i = 0; i < 35; ++i) {
    auto changed = events[static_cast<std::size_t>(i * 97)];
    changed.title += " (moved)";
    changed.startDate = changed.startDate.addingTimeInterval(1800);
    changed.endDate = changed.endDate.addingTimeInterval(1800);
    result.changedEvents.push_back(std::move(changed));
  }
  for (int i = 0; i < 5; ++i) {
    auto fresh = events[static_cast<std::size_t>(i)];
    fresh.id = "new-event" + std::to_string(i);
    fresh.eventID = fresh.id + "@google.com";
    result.changedEvents.push_back(std::move(fresh));
  }
  for (int i = 0; i < 9; ++i) result.cancelledEventIDs.push_back("event" + std::to_string(i * 89 + 50));
  result.cancelledEventIDs.emplace_back("weekly-series");
  result.nextSyncToken = "next";
  return result;
}

std::filesystem::path syncCacheFile() { return Vorna::SharedKeys::appGroupFileURL("allEvents.json"); }

// One sync result applied to a cache that holds the synced events, read before the timing starts.
class SyncApplying {
 public:
  SyncApplying() = default;
  // The cache the last round installed runs on this object's loop: it is released while the loop
  // still lives, not by whoever sets the process's dependencies next.
  ~SyncApplying() { Platform::DependencyValues::setProcessDefault(values_); }
  SyncApplying(const SyncApplying&) = delete;
  SyncApplying& operator=(const SyncApplying&) = delete;

  void prepare() {
    Platform::writeFileAtomically(syncCacheFile(), bytes_);
    auto cache = std::make_shared<Vorna::EventCacheManager>();
    static_cast<void>(loop_.runToCompletion(cache->loadCachedEvents()));
    auto withCache = values_;
    withCache.set<Vorna::EventCacheManagerKey>(cache);
    Platform::DependencyValues::setProcessDefault(withCache);
    Platform::Shared(Vorna::SharedKeys::allEvents).set(Platform::IdentifiedArray<Event>(syncedEvents()));
    Platform::Shared(Vorna::SharedKeys::pendingGoogleEventCreations).set({{"new-event0", Platform::Date(syncNow - 30)}});
  }

  void run() { loop_.runToCompletion(control_->applyCalendarSyncResult(result_, "primary", syncAccount)); }

 private:
  // The process's dependencies, with the pinned date, made before the control, which reads them.
  static Platform::DependencyValues pinnedValues() {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::live);
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(Platform::Date(syncNow)));
    Platform::DependencyValues::setProcessDefault(values);
    return values;
  }

  Platform::TestMainLoop loop_;
  Platform::DependencyValues values_ = pinnedValues();
  const Vorna::GoogleCalendarIncrementalSyncResult result_ = syncResult();
  const std::shared_ptr<Vorna::GoogleCalendarControl> control_ = std::make_shared<Vorna::GoogleCalendarControl>();
  const std::string bytes_ = Vorna::EventCacheManager::encodeCacheFile(syncedEvents());
};

void BM_ApplySyncResult(benchmark::State& state) {
  SyncApplying applying;
  for (auto _ : state) {
    state.PauseTiming();
    applying.prepare();
    state.ResumeTiming();
    applying.run();
  }
  state.counters["live_events"] = static_cast<double>(Platform::Shared(Vorna::SharedKeys::allEvents).value().size());
}

void encodeAndWriteCache() {
  Platform::writeFileAtomically(syncCacheFile(), Vorna::EventCacheManager::encodeCacheFile(syncedEvents()));
}

void BM_EncodeAndWriteCache(benchmark::State& state) {
  for (auto _ : state) encodeAndWriteCache();
}

BENCHMARK(BM_ApplySyncResult)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EncodeAndWriteCache)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  VornaBench::RecordingReporter table;
  if (!VornaBench::runBenchmarks(argc, argv, table)) return 1;
  for (const auto& [query, name] : {std::pair{"weekly-sync", "WeeklySync"}, std::pair{"zoom", "Zoom"},
                                    std::pair{"cafe", "Cafe"}}) {
    const auto median = table.counter(std::string("BM_Type") + name, "median_ms");
    const auto slowest = table.counter(std::string("BM_Type") + name, "slowest_ms");
    const auto reference = table.counter(std::string("BM_Reference") + name, "median_ms");
    if (!median || !slowest) continue;
    std::printf("event search %s: median %.3f ms, slowest %.3f ms per keystroke", query, *median, *slowest);
    if (reference && *reference > 0) {
      std::printf("; plain reference median %.3f ms, ratio %.2f x", *reference, *median / *reference);
    }
    std::printf("\n");
    VornaBench::reportGoal(std::string("event-search-keystroke-slowest-") + query + "-20k", *slowest / frameMilliseconds,
                           "frame", 0.6);
  }
  const auto applying = table.milliseconds("BM_ApplySyncResult/min_time:1.000");
  const auto reference = table.milliseconds("BM_EncodeAndWriteCache/min_time:1.000");
  if (applying && reference && *reference > 0) {
    std::printf("sync result of 50 changes into 10,000 events: %.2f ms; one encode and write of the cache file %.2f ms\n",
                *applying, *reference);
    // The goal's figure: the two taking turns, so that a machine (or a disk) changing speed cannot tilt it.
    SyncApplying sync;
    const auto paired = VornaBench::timeInPairs(
        9,
        [&sync] {
          sync.prepare();
          return VornaBench::timedMs([&sync] { sync.run(); });
        },
        [] { return VornaBench::timedMs(encodeAndWriteCache); });
    paired.print("sync result / encode and write");
    VornaBench::reportGoal("sync-result-50-into-10k", paired.medianRatio(), "x", 1.5);
  }
  benchmark::Shutdown();
  return 0;
}
