#pragma once
// The console reporter of Google Benchmark that also keeps what each run measured, so that a bench
// can print ratios and goal lines after its table:
//
//   VornaBench::RecordingReporter reporter;
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//   if (const auto ms = reporter.milliseconds("layoutPass/0")) VornaBench::reportGoal("layout-pass", *ms, "ms", 4);
//
// Names are the runs' full names ("BM_AddTasks/50000", "query/fiveYears",
// "BM_TodaySections/100000/repeats:9"). A repeated run keeps the median of its repetitions; the other
// aggregates are not kept, and a run that skipped with an error is left out.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VornaBench {

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  // Without colours: their escape codes would run into the start of the lines printed after the table.
  RecordingReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      // The median comes after the repetitions it sums up, so it is the figure that stays.
      Kept& kept = runs_[run.run_name.str()];
      kept.milliseconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
      for (const auto& [name, counter] : run.counters) kept.counters[name] = counter.value;
    }
  }

  // Wall time per iteration of the run `name`, in milliseconds.
  std::optional<double> milliseconds(const std::string& name) const {
    const auto found = runs_.find(name);
    if (found == runs_.end()) return std::nullopt;
    return found->second.milliseconds;
  }

  // A counter the run set (as the run's state.counters held it at its end).
  std::optional<double> counter(const std::string& name, const std::string& counterName) const {
    const auto found = runs_.find(name);
    if (found == runs_.end()) return std::nullopt;
    const auto value = found->second.counters.find(counterName);
    if (value == found->second.counters.end()) return std::nullopt;
    return value->second;
  }

  // ours / reference of two runs' times, when both ran.
  std::optional<double> ratio(const std::string& ours, const std::string& reference) const {
    const auto a = milliseconds(ours);
    const auto b = milliseconds(reference);
    if (!a || !b || *b <= 0) return std::nullopt;
    return *a / *b;
  }

 private:
  struct Kept {
    double milliseconds = 0;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Kept> runs_;
};

// Google Benchmark's start, then every benchmark the command line picks, reported to `reporter`;
// false, having said so, when the command line holds something the library does not know.
inline bool runBenchmarks(int& argc, char** argv, RecordingReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return true;
}

}  // namespace VornaBench
