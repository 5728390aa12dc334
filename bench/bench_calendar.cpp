// Calendar arithmetic runs in loops over days (repeat rules, week grids, histories); these measure
// the per-call cost of the common operations, with a fixed and with the auto-updating calendar.

#include <benchmark/benchmark.h>

#include "bench/BenchHome.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/Text.hpp"

namespace {

using Platform::Calendar;
using Platform::Date;

// The pinned zone and locale keep the figures independent of the machine's settings. Berlin has
// daylight saving, so its days are not always 24 hours long.
Calendar berlin() {
  return Calendar(*Platform::TimeZone::fromIdentifier("Europe/Berlin"), Platform::Locale("de_DE"));
}

void startOfDayFixed(benchmark::State& state) {
  const auto calendar = berlin();
  Date date(756864000.5);
  for (auto _ : state) {
    benchmark::DoNotOptimize(calendar.startOfDay(date));
    // Hourly steps put about 24 calls in a row on one day before the day changes.
    date = date.addingTimeInterval(3600);
  }
}
BENCHMARK(startOfDayFixed);

void startOfDayAutoupdating(benchmark::State& state) {
  const auto calendar = Calendar::autoupdatingCurrent();
  Date date(756864000.5);
  for (auto _ : state) {
    benchmark::DoNotOptimize(calendar.startOfDay(date));
    date = date.addingTimeInterval(3600);
  }
}
BENCHMARK(startOfDayAutoupdating);

void addingADay(benchmark::State& state) {
  const auto calendar = berlin();
  Date date(756864000.0);
  for (auto _ : state) {
    date = *calendar.dateByAdding(Calendar::Component::day, 1, date);
    // Goes back to the start after about 8,600 days, so a long run stays within a bounded span of
    // dates.
    if (date.timeIntervalSinceReferenceDate() > 1.5e9)
      date = Date(756864000.0);
  }
  // Once after the loop is enough: each call starts from the previous result, so this value
  // depends on the chain of calls before it.
  benchmark::DoNotOptimize(date);
}
BENCHMARK(addingADay);

void weeksBetween(benchmark::State& state) {
  const auto calendar = berlin();
  const Date anchor(756864000.0);
  Date date(756864000.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        calendar.dateComponents({Calendar::Component::weekOfYear}, anchor, date));
    // The anchor stays put, so the measured span grows by a day per call: 0 weeks for the first
    // seven calls, then 1.
    date = date.addingTimeInterval(86400);
  }
}
BENCHMARK(weeksBetween);

void weekInterval(benchmark::State& state) {
  const auto calendar = berlin();
  Date date(756864000.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(calendar.dateInterval(Calendar::Component::weekOfYear, date));
    date = date.addingTimeInterval(86400);
  }
}
BENCHMARK(weekInterval);

void formatPattern(benchmark::State& state) {
  // Built outside the loop, so only formatting is timed. The quoted Z is a literal letter and
  // matches the output only because the formatter is set to UTC.
  const Platform::DateFormatter formatter("yyyyMMdd'T'HHmmss'Z'", Platform::Locale::enUSPOSIX(),
                                          Platform::TimeZone::utc());
  Date date(756864000.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatter.string(date));
    date = date.addingTimeInterval(61);
  }
}
BENCHMARK(formatPattern);

// The match starts 37 characters into the title and differs in case, so the search has to pass
// over most of the text first.
void containsIgnoringCase(benchmark::State& state) {
  const std::string title = "Prepare the quarterly report for the Zürich office";
  const Platform::Locale locale("en_US");
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Platform::Text::localizedCaseInsensitiveContains(title, "zürich", locale));
  }
}
BENCHMARK(containsIgnoringCase);

}  // namespace

VORNA_BENCH_MAIN();
