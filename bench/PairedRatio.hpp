#pragma once
// A ratio goal's figure, taken so that both sides meet the same machine. On a shared machine one
// job's speed can change by half for seconds at a time; two jobs timed one after the other then
// compare two different machines, and their ratio swings with it. Here the two sides take turns,
// round after round (ours first in one round, the reference first in the next, so neither is always
// the one that runs on warm caches), each round gives one ratio, and the figure is the median of
// those ratios.
//
//   const auto paired = VornaBench::timeInPairs(15, [&] { return VornaBench::timedMs([&] { ours(); }); },
//                                               [&] { return VornaBench::timedMs([&] { reference(); }); });
//   paired.print("fetch all");
//   VornaBench::reportGoal("store-fetch-all-10k-vs-sqlite", paired.medianRatio(), "x", 1.3);
//
// A side is a callable that does one round's work and answers the milliseconds it measured, so
// that set-up outside the timing (a fresh store, a file written again) stays outside it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

namespace VornaBench {

// The wall time `work` takes, in milliseconds.
template <class Work>
double timedMs(Work&& work) {
  const auto started = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

class PairedTimes {
 public:
  void add(double ours, double reference) {
    ours_.push_back(ours);
    reference_.push_back(reference);
  }

  double oursMedian() const { return median(ours_); }
  double referenceMedian() const { return median(reference_); }
  // The median of the rounds' ratios, ours / reference; rounds whose reference took no time are left out.
  double medianRatio() const {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours_.size(); ++i) {
      if (reference_[i] > 0) ratios.push_back(ours_[i] / reference_[i]);
    }
    return median(ratios);
  }
  std::size_t rounds() const { return ours_.size(); }

  // One line for the table: both medians and the median ratio.
  void print(std::string_view label) const {
    std::printf("paired %-34.*s %2zu rounds: ours %9.3f ms, reference %9.3f ms, median ratio %.2f\n",
                static_cast<int>(label.size()), label.data(), rounds(), oursMedian(), referenceMedian(),
                medianRatio());
    std::fflush(stdout);
  }

 private:
  static double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
  }

  std::vector<double> ours_;
  std::vector<double> reference_;
};

// `rounds` rounds of both sides in turns. Each side runs once before the timing, so that neither
// pays for a first use (a cold cache, a lazily built table) the other does not.
template <class Ours, class Reference>
PairedTimes timeInPairs(int rounds, Ours&& ours, Reference&& reference) {
  static_cast<void>(ours());
  static_cast<void>(reference());
  PairedTimes times;
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      const double a = ours();
      const double b = reference();
      times.add(a, b);
    } else {
      const double b = reference();
      const double a = ours();
      times.add(a, b);
    }
  }
  return times;
}

}  // namespace VornaBench
