// The all-projects board with 300 projects in 30 areas: one layout pass of the board's model
// (every section's visible items, each item's size, every header and inset, as the collection view
// asks for them on a width change) and one apply of the host's unchanged sections, which every
// page update sends.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"
#include "app/Sources/AllProjects/AppKit/ProjectsBoardState.hpp"
#include "platform/Shared/SharedTesting.hpp"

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

void LayoutPass(benchmark::State& state) {
  const Platform::SharedTesting::TemporaryHome home;
  ProjectsBoardState board;
  board.apply(makeBoard(), std::nullopt, {});
  for (auto _ : state) {
    double height = 0;
    const int sections = static_cast<int>(board.sections().size());
    for (int s = 0; s < sections; ++s) {
      height += board.headerSize(s, 400).height + board.sectionInset(s).top + board.sectionInset(s).bottom;
      const int items = board.numberOfVisibleItems(s);
      for (int i = 0; i < items; ++i) height += board.itemSize({i, s}, 400).height / 2;
    }
    benchmark::DoNotOptimize(height);
  }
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

BENCHMARK_MAIN();
