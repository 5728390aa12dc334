#pragma once
// The console table of a bench, keeping what it shows for the goal lines printed after it: each
// benchmark's time (the median of its repetitions when it repeats) in its own unit, and its
// counters, by its name and arguments ("BM_TodaySections/100000").

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VornaBench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // Coloured on a terminal only, counters written as name=value, as the library's own table.
  MedianReporter() : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_Color : OO_None) {}

  struct Figures {
    double time = 0;
    std::map<std::string, double> counters;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      Figures& kept = figures_[name];
      kept.time = run.GetAdjustedRealTime();
      for (const auto& [counter, value] : run.counters) kept.counters[counter] = value.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::optional<double> time(const std::string& name) const {
    const auto found = figures_.find(name);
    if (found == figures_.end()) return std::nullopt;
    return found->second.time;
  }
  std::optional<double> counter(const std::string& name, const std::string& counter) const {
    const auto found = figures_.find(name);
    if (found == figures_.end()) return std::nullopt;
    const auto value = found->second.counters.find(counter);
    if (value == found->second.counters.end()) return std::nullopt;
    return value->second;
  }

 private:
  std::map<std::string, Figures> figures_;
};

}  // namespace VornaBench
