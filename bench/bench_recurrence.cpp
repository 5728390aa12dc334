// Task repeat rules: reading and writing their rule text and stepping through occurrences, over a
// few thousand varied rules, with libical doing the same work on the same rules in the same run as
// the reference. The last lines print ours / libical for each pair (below 1: we are faster; goal: at most 1 for both).

#include <benchmark/benchmark.h>
#include <libical/ical.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/RecordingReporter.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "platform/Base/Calendar.hpp"

namespace {

using Platform::Calendar;
using Platform::Date;
using ZelCore::Recurrence;

// Times two pairs of benchmarks, each pair doing the same job once through Recurrence and once
// through libical on one shared list of rule texts. The texts are generated on first use and kept,
// and both parsed lists are built from them in the same order. The parse pair works from the
// texts; the occurrence pair works from the parsed lists, fetched before the timed loop so that
// parsing stays out of it. main then looks the results up by benchmark name and turns each pair
// into a ratio and a goal line.
constexpr int ruleCount = 4000;
constexpr int stepsPerRule = 8;

// Rule texts in the shape both readers take (no "RRULE:" prefix), deterministic.
const std::vector<std::string>& ruleTexts() {
  static const std::vector<std::string> texts = [] {
    std::mt19937 random(20240601);
    const char* codes[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    const char* positions[] = {"1", "2", "3", "4", "-1"};
    std::vector<std::string> out;
    out.reserve(ruleCount);
    for (int i = 0; i < ruleCount; ++i) {
      const int interval = 1 + static_cast<int>(random() % 4);
      std::string text;
      // The index picks the shape, so the six shapes are spread evenly: 4,000 rules give 667 of
      // each of the first four and 666 of each of the last two.
      switch (i % 6) {
        case 0:
          text = "FREQ=DAILY";
          break;
        case 1: {
          text = "FREQ=WEEKLY;BYDAY=";
          // The mask runs from 1 to 127 and is never 0, so BYDAY names at least one day. A mask of
          // 5 (binary 101) gives "SU,TU".
          const unsigned mask = 1 + random() % 127;
          bool first = true;
          for (int d = 0; d < 7; ++d) {
            if ((mask >> d) & 1U) {
              text += (first ? "" : ",") + std::string(codes[d]);
              first = false;
            }
          }
          break;
        }
        case 2: {
          // The day stops at 28 so that it exists in every month, February included; the -1 adds
          // the month's last day.
          text = "FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(1 + random() % 28);
          if (random() % 2) text += ",-1";
          break;
        }
        case 3:
          text = std::string("FREQ=MONTHLY;BYDAY=") + codes[random() % 7] +
                 ";BYSETPOS=" + positions[random() % 5];
          break;
        case 4:
          text = "FREQ=YEARLY;BYMONTH=" + std::to_string(1 + random() % 12) +
                 ";BYMONTHDAY=" + std::to_string(1 + random() % 28);
          break;
        default:
          // Draws from the first four positions only, so the -1 that the monthly shape can get
          // does not occur here.
          text = "FREQ=YEARLY;BYMONTH=" + std::to_string(1 + random() % 12) + ";BYDAY=" +
                 codes[random() % 7] + ";BYSETPOS=" + positions[random() % 4];
          break;
      }
      if (interval > 1) text += ";INTERVAL=" + std::to_string(interval);
      out.push_back(std::move(text));
    }
    return out;
  }();
  return texts;
}

const std::vector<Recurrence>& rules() {
  static const std::vector<Recurrence> parsed = [] {
    std::vector<Recurrence> out;
    // The result is dereferenced unchecked, so a shape added to ruleTexts has to be one that
    // Recurrence::parse accepts.
    for (const std::string& text : ruleTexts()) out.push_back(*Recurrence::parse(text));
    return out;
  }();
  return parsed;
}

const std::vector<icalrecurrencetype>& icalRules() {
  static const std::vector<icalrecurrencetype> parsed = [] {
    std::vector<icalrecurrencetype> out;
    for (const std::string& text : ruleTexts()) out.push_back(icalrecurrencetype_from_string(text.c_str()));
    return out;
  }();
  return parsed;
}

// Both start from 1 June 2024, 00:00 UTC.
const Date start = Date::fromTimeIntervalSince1970(1717200000);

void oursParseAndWrite(benchmark::State& state) {
  const auto& texts = ruleTexts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      const auto rule = Recurrence::parse(text);
      benchmark::DoNotOptimize(rule->rruleString());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(oursParseAndWrite);

void libicalParseAndWrite(benchmark::State& state) {
  const auto& texts = ruleTexts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      const icalrecurrencetype rule = icalrecurrencetype_from_string(text.c_str());
      // The _r variant hands the buffer to the caller, who has to free it; that free is part of
      // the measured time. The cast is there because the function takes a non-const pointer.
      char* written = icalrecurrencetype_as_string_r(const_cast<icalrecurrencetype*>(&rule));
      benchmark::DoNotOptimize(written);
      icalmemory_free_buffer(written);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(libicalParseAndWrite);

// Each step asks for the occurrence after the previous result, with the start date passed along
// unchanged. A rule without a further occurrence ends its steps early.
void oursNextOccurrences(benchmark::State& state) {
  const Calendar& calendar = Calendar::gregorianUTC();
  const auto& all = rules();
  for (auto _ : state) {
    for (const Recurrence& rule : all) {
      Date date = start;
      for (int step = 0; step < stepsPerRule; ++step) {
        const auto next = rule.nextOccurrence(date, start, calendar);
        if (!next) break;
        date = *next;
      }
      benchmark::DoNotOptimize(date);
    }
  }
  state.SetItemsProcessed(state.iterations() * ruleCount * stepsPerRule);
}
BENCHMARK(oursNextOccurrences);

void libicalNextOccurrences(benchmark::State& state) {
  const auto& all = icalRules();
  // The 1 makes this a date without a time of day. It is the same for all rules, so it is made
  // once, untimed.
  const icaltimetype dtstart = icaltime_from_timet_with_zone(
      static_cast<time_t>(start.timeIntervalSince1970()), 1, icaltimezone_get_utc_timezone());
  for (auto _ : state) {
    for (const icalrecurrencetype& rule : all) {
      // The iterator holds the position within one rule, so each rule needs a new one in each
      // pass; making and freeing it is timed too.
      icalrecur_iterator* iterator = icalrecur_iterator_new(rule, dtstart);
      // The first result is DTSTART itself; then as many steps as ours takes.
      icaltimetype time = icalrecur_iterator_next(iterator);
      // A null time is libical's sign that the rule has ended.
      for (int step = 0; step < stepsPerRule && !icaltime_is_null_time(time); ++step) {
        time = icalrecur_iterator_next(iterator);
      }
      benchmark::DoNotOptimize(time);
      icalrecur_iterator_free(iterator);
    }
  }
  state.SetItemsProcessed(state.iterations() * ruleCount * stepsPerRule);
}
BENCHMARK(libicalNextOccurrences);

}  // namespace

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  VornaBench::RecordingReporter reporter;
  if (!VornaBench::runBenchmarks(argc, argv, reporter)) return 1;
  // The strings have to match the function names, under which BENCHMARK registers them. An empty
  // ratio prints neither its ratio nor its goal line.
  const auto parse = reporter.ratio("oursParseAndWrite", "libicalParseAndWrite");
  const auto next = reporter.ratio("oursNextOccurrences", "libicalNextOccurrences");
  if (parse) std::printf("ratio ours/libical %-28s %.3f\n", "RRULE parse + write:", *parse);
  if (next) std::printf("ratio ours/libical %-28s %.3f\n", "next occurrences:", *next);
  // Both at most libical's time on the same rules.
  if (parse) VornaBench::reportGoal("rrule-parse-write-vs-libical", *parse, "x", 1.0);
  if (next) VornaBench::reportGoal("next-occurrences-vs-libical", *next, "x", 1.0);
  benchmark::Shutdown();
  return 0;
}
