// The all-projects board with 300 projects in 30 areas: one pass of the board's flow layout at 400
// points (every section's visible items, each item's size, every header and inset asked of the
// board's model, as on a width change) and one apply of the host's unchanged sections, which every
// page update sends. Goal: a layout pass within 4 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"
#include "app/Sources/AllProjects/AppKit/ProjectsBoardState.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/RecordingReporter.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/FlowLayout.hpp"

namespace {

using Vorna::AllProjectsProjectOrderPersistence;
using Vorna::ProjectsBoardState;

std::vector<Vorna::AllProjectsBoardSection> makeBoard() {
  std::vector<ZelCore::Area> areas;
  std::vector<ZelCore::Project> projects;
  for (int a = 0; a < 30; ++a) {
    const std::string id = "area-" + std::to_string(a);
    areas.emplace_back("0000FF", "", "tray", id, a + 1, true, false, "Area " + std::to_string(a));
    for (int p = 0; p < 10; ++p) {
      projects.emplace_back(id, false, "FF0000", std::nullopt, "", "folder", id + "-project-" + std::to_string(p), p,
                            false, false, "", Platform::IdentifiedArray<ZelCore::TaskDo>{},
                            "A project of ordinary length");
    }
  }
  return AllProjectsProjectOrderPersistence::boardSections(Platform::IdentifiedArray<ZelCore::Area>(std::move(areas)),
                                                           Platform::IdentifiedArray<ZelCore::Project>(std::move(projects)));
}

// The sizes the board's collection view asks of it, answered by the board's model as the board does.
struct BoardMetrics final : Platform::UI::FlowLayoutDelegate {
  const ProjectsBoardState* board = nullptr;
  const Platform::UI::FlowLayout* layout = nullptr;
  QSizeF itemSize(Platform::UI::IndexPath p, const Platform::UI::FlowMetrics&) override {
    const auto size = board->itemSize({p.item, p.section}, layout->width());
    return {size.width, size.height};
  }
  QSizeF headerSize(int section, const Platform::UI::FlowMetrics&) override {
    const auto size = board->headerSize(section, layout->width());
    return {size.width, size.height};
  }
  Platform::UI::Insets sectionInset(int section, const Platform::UI::FlowMetrics&) override {
    const auto i = board->sectionInset(section);
    return {i.top, i.left, i.bottom, i.right};
  }
};

void LayoutPass(benchmark::State& state) {
  const Platform::SharedTesting::TemporaryHome home;
  ProjectsBoardState board;
  board.apply(makeBoard(), std::nullopt, {});
  Platform::UI::FlowLayout layout({.lineSpacing = ProjectsBoardState::spacing,
                                   .interitemSpacing = ProjectsBoardState::spacing});
  BoardMetrics metrics;
  metrics.board = &board;
  metrics.layout = &layout;
  layout.delegate = &metrics;
  std::vector<int> counts;
  for (int s = 0; s < static_cast<int>(board.sections().size()); ++s) counts.push_back(board.numberOfVisibleItems(s));
  for (auto _ : state) {
    layout.prepare(400, counts);
    benchmark::DoNotOptimize(layout.contentSize());
  }
  state.counters["height"] = layout.contentSize().height();
}
BENCHMARK(LayoutPass)->Unit(benchmark::kMicrosecond);

void ApplyUnchanged(benchmark::State& state) {
  const Platform::SharedTesting::TemporaryHome home;
  const auto sections = makeBoard();
  ProjectsBoardState board;
  board.apply(sections, std::nullopt, {});
  for (auto _ : state) {
    benchmark::DoNotOptimize(board.apply(sections, std::nullopt, {}));
  }
}
BENCHMARK(ApplyUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  VornaBench::RecordingReporter reporter;
  if (!VornaBench::runBenchmarks(argc, argv, reporter)) return 1;
  // Within 4 ms, given in microseconds: a pass takes a few.
  if (const auto ms = reporter.milliseconds("LayoutPass")) VornaBench::reportGoal("all-projects-layout-pass", *ms * 1000, "us", 4000);
  benchmark::Shutdown();
  return 0;
}
