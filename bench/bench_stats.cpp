// The statistics page's costs: the recompute at every change of "allTasks" (the all-time total,
// the completion dates and the shown series) over 100,000 tasks, 40,000 of them completed over two
// years and some of those undated, against a plain loop over the same fields into precomputed
// bucket bounds; and the line chart painted offscreen at 520 × 220 with 24 points at each step of
// its draw-in. Then the goal lines.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "app/Sources/Components/TaskCompletionSeriesBuilder.hpp"
#include "app/Sources/Components/TimeSeriesChartView.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/FrameTiming.hpp"
#include "bench/PairedRatio.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/UI/Animator.hpp"

namespace {

constexpr int taskCount = 100'000;
constexpr int completedCount = 40'000;
constexpr double twoYears = 2 * 365 * 86400.0;
constexpr double frameMs = 1000.0 / 120;

const Platform::Date reference = Platform::Date(790'000'000);

const Platform::IdentifiedArray<ZelCore::TaskDo>& sampleTasks() {
  static const auto tasks = [] {
    Platform::IdentifiedArray<ZelCore::TaskDo> all;
    for (int i = 0; i < taskCount; ++i) {
      ZelCore::TaskDo task;
      task.id = "T" + std::to_string(i);
      const bool completed = i < completedCount;
      task.done = completed || i % 7 == 0;
      task.projectID = completed ? "completed" : (i % 3 == 0 ? "inbox" : "P" + std::to_string(i % 50));
      if (completed && i % 20 != 0) {  // one in twenty completed tasks is undated
        task.completionDate = reference.addingTimeInterval(-twoYears * (static_cast<double>(i) / completedCount));
      }
      all.append(std::move(task));
    }
    return all;
  }();
  return tasks;
}

// What the page does at each change: the total, the dates, the week series shown.
double recompute() {
  const auto& tasks = sampleTasks();
  const Vorna::TaskCompletionSeriesBuilder builder{Platform::Calendar::current(), reference};
  const auto completions = Vorna::TaskCompletionSeriesBuilder::completions(tasks);
  const auto series = builder.weekSeries(7, completions.dates);
  return completions.count + series.back().value;
}

// The least any recompute can do: one pass reading three fields into bounds made beforehand.
double plainLoop(const std::vector<Platform::Date>& bounds) {
  int total = 0;
  std::vector<double> counts(bounds.size() - 1, 0);
  for (const auto& task : sampleTasks()) {
    if (!task.done || task.projectID != "completed") continue;
    ++total;
    if (!task.completionDate) continue;
    const auto at = std::upper_bound(bounds.begin(), bounds.end(), *task.completionDate);
    if (at == bounds.begin() || at == bounds.end()) continue;
    counts[static_cast<std::size_t>(at - bounds.begin()) - 1] += 1;
  }
  return total + counts.back();
}

void BM_StatsRecompute(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(recompute());
}
BENCHMARK(BM_StatsRecompute)->Unit(benchmark::kMillisecond);

std::vector<Vorna::TimeSeriesPoint> dayPoints() {
  std::vector<Vorna::TimeSeriesPoint> points;
  for (int i = 0; i < 24; ++i) {
    points.push_back(Vorna::TimeSeriesPoint::make(Platform::DateInterval(reference.addingTimeInterval(3600.0 * i), 3600), (i * 7) % 5));
  }
  return points;
}

}  // namespace

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  Platform::UI::Animator::shared().useManualClock(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  const Vorna::TaskCompletionSeriesBuilder builder{Platform::Calendar::current(), reference};
  std::vector<Platform::Date> bounds;
  for (const auto& point : builder.weekSeries(7, {})) bounds.push_back(point.interval.start);
  bounds.push_back(builder.weekSeries(7, {}).back().interval.end());
  const auto paired = VornaBench::timeInPairs(15, [] { return VornaBench::timedMs([] { benchmark::DoNotOptimize(recompute()); }); },
                                              [&] { return VornaBench::timedMs([&] { benchmark::DoNotOptimize(plainLoop(bounds)); }); });
  paired.print("recompute vs plain loop");
  VornaBench::reportGoal("stats-recompute-100k-vs-plain-loop", paired.medianRatio(), "x", 3);
  VornaBench::reportGoal("stats-recompute-100k", paired.oursMedian() / frameMs, "frame", 1);

  // The chart at each of twenty steps of its draw-in, painted into an image.
  Vorna::TimeSeriesChartView chart({.points = dayPoints(), .range = Vorna::TimeSeriesRange::day, .lineColor = ZelCore::DesignColor::customAccent()});
  chart.resize(520, 220);
  QImage image(520, 220, QImage::Format_ARGB32_Premultiplied);
  std::vector<VornaBench::FrameTime> paints;
  chart.show();
  for (int step = 0; step < 20; ++step) {
    Platform::UI::Animator::shared().advance(std::chrono::milliseconds(40));
    paints.push_back(VornaBench::timedFrame([&] {
      QPainter painter(&image);
      chart.render(&painter);
    }));
  }
  const VornaBench::FrameFigure paint = VornaBench::figureOf(paints);
  std::printf("chart paint: %s\n", VornaBench::describe(paint).c_str());
  VornaBench::reportGoal("stats-chart-paint-24-points", paint.median / frameMs, "frame", 0.125);
  benchmark::Shutdown();
  return 0;
}
