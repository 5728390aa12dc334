#pragma once
// The median and the slowest of repeated runs of one step, for the benches that weigh a step
// against a frame: each run is prepared apart, and only the step itself is timed.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace VornaBench {

struct FrameFigure {
  double median;
  double slowest;
};

inline FrameFigure measureRuns(int runs, const std::function<void()>& prepare, const std::function<void()>& run) {
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    prepare();
    QElapsedTimer t;
    t.start();
    run();
    times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

}  // namespace VornaBench
