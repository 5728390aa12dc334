// The event search as the search bar runs it on every keystroke: 20,000 events of mixed titles,
// notes and locations (accents, decomposed accents, CJK and meeting links), all-day and cancelled
// ones among them. The bar's index is prepared once; "weekly sync", "zoom" and "café" are typed key
// by key and deleted again, in ms per keystroke (median and slowest). The plain reference looks for
// the same terms with std::string_view::find over lower-cased copies made beforehand, in one pass,
// per keystroke. Then the goal lines: the slowest keystroke against the 8.3 ms frame, and the
// median against the reference.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchIndex.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Search/LocalSearch.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/RecordingReporter.hpp"
#include "bench/SearchSampleTasks.hpp"
#include "platform/Base/Locale.hpp"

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
  benchmark::Shutdown();
  return 0;
}
