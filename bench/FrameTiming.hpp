#pragma once
// The median and the slowest of repeated runs of one step, for the benches that weigh a step
// against a frame: each run is prepared apart, and only the step itself is timed. Each run is timed
// twice: by the wall clock and by the CPU time of the calling (main) thread. A frame goal reads the
// CPU time, which other processes on a busy machine do not stretch; the wall time is printed beside
// it and still shows what waits on other threads or the disk.
// Under callgrind (`valgrind --tool=callgrind --collect-atstart=no`) only the timed steps of the
// calling thread are counted, and each measured step's runs are written as a dump of their own, in
// the order the bench measures them: a step's instructions, which the machine's load does not move.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VORNA_BENCH_COUNT_STEPS 1
#endif

namespace VornaBench {

// One run's figures, in milliseconds.
struct FrameTime {
  double cpuMs;
  double wallMs;
};

struct FrameFigure {
  double median;   // of the main thread's CPU time
  double slowest;  // of the main thread's CPU time
  double wallMedian;
  double wallSlowest;
};

// The calling thread's CPU time so far, in milliseconds.
inline double threadCpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

template <class Work>
FrameTime timedFrame(Work&& work) {
  const double cpuStarted = threadCpuMs();
  const auto started = std::chrono::steady_clock::now();
#ifdef VORNA_BENCH_COUNT_STEPS
  CALLGRIND_TOGGLE_COLLECT;
#endif
  work();
#ifdef VORNA_BENCH_COUNT_STEPS
  CALLGRIND_TOGGLE_COLLECT;
#endif
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return {threadCpuMs() - cpuStarted, wall};
}

inline FrameFigure figureOf(const std::vector<FrameTime>& times) {
  std::vector<double> cpu;
  std::vector<double> wall;
  for (const FrameTime& t : times) {
    cpu.push_back(t.cpuMs);
    wall.push_back(t.wallMs);
  }
  std::sort(cpu.begin(), cpu.end());
  std::sort(wall.begin(), wall.end());
  return {cpu[cpu.size() / 2], cpu.back(), wall[wall.size() / 2], wall.back()};
}

inline FrameFigure measureRuns(int runs, const std::function<void()>& prepare, const std::function<void()>& run) {
  std::vector<FrameTime> times;
  times.reserve(static_cast<std::size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    prepare();
    times.push_back(timedFrame(run));
  }
#ifdef VORNA_BENCH_COUNT_STEPS
  CALLGRIND_DUMP_STATS;
#endif
  return figureOf(times);
}

// "cpu median 1.234 slowest 2.345 ms, wall median 1.300 slowest 3.000 ms", for a bench's table.
inline std::string describe(const FrameFigure& f) {
  char text[128];
  std::snprintf(text, sizeof text, "cpu median %7.3f slowest %7.3f ms, wall median %7.3f slowest %7.3f ms", f.median,
                f.slowest, f.wallMedian, f.wallSlowest);
  return text;
}

}  // namespace VornaBench
