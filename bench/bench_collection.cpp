// The collection view behind the two boards: 2,000 items in 50 sections of 40, in an 800×600
// offscreen view, as one-column rows 36 points high and as two-column cards 82 points high.
// Measured: a full layout pass (every size asked, every frame computed, the views of the band
// placed), a batch of 100 item moves across sections under an ease-out transaction (the check,
// the relayout, the glides started), and the FlowLayout pass alone. Goal: a layout pass within 4 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/RecordingReporter.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/CollectionView.hpp"
#include "platform/UI/FlowLayout.hpp"

namespace {

using namespace Platform::UI;

constexpr int sectionCount = 50;
constexpr int perSection = 40;

class Cell final : public ReusableView {
 public:
  Cell() : label_(new QLabel(this)) { label_->setGeometry(8, 4, 200, 20); }
  void set(const std::string& text) { label_->setText(QString::fromStdString(text)); }

 private:
  QLabel* label_;
};

enum class Shape { rows, cards };

FlowMetrics metricsFor(Shape shape) {
  if (shape == Shape::rows) return {.itemSize = {800, 36}, .headerSize = {0, 32}, .sectionInset = {4, 0, 8, 0}};
  return {.itemSize = {378, 82}, .headerSize = {0, 32}, .sectionInset = {8, 16, 8, 16}, .lineSpacing = 12,
          .interitemSpacing = 12};
}

// Asked for every size on every pass, as the boards' delegates are.
struct Sizes final : FlowLayoutDelegate {
  QSizeF itemSize(IndexPath, const FlowMetrics& m) override { return m.itemSize; }
  QSizeF headerSize(int, const FlowMetrics& m) override { return m.headerSize; }
};

struct Board final : CollectionDataSource {
  std::vector<std::vector<std::string>> sections;
  Board() {
    for (int s = 0; s < sectionCount; ++s) {
      auto& items = sections.emplace_back();
      for (int i = 0; i < perSection; ++i) items.push_back("Item " + std::to_string(s) + "." + std::to_string(i));
    }
  }
  int numberOfSections() const override { return static_cast<int>(sections.size()); }
  int numberOfItems(int s) const override { return static_cast<int>(sections[static_cast<std::size_t>(s)].size()); }
  ReusableView& item(CollectionView& view, IndexPath p) override {
    auto& cell = static_cast<Cell&>(view.dequeue("Cell", p));
    cell.set(sections[static_cast<std::size_t>(p.section)][static_cast<std::size_t>(p.item)]);
    return cell;
  }
  ReusableView* header(CollectionView& view, int s) override {
    auto& cell = static_cast<Cell&>(view.dequeue("Cell", {s, 0}));
    cell.set("Section " + std::to_string(s));
    return &cell;
  }
  // The first two items of every section move to the top of the next one.
  void rotate() {
    std::vector<std::vector<std::string>> next(sections.size());
    for (std::size_t s = 0; s < sections.size(); ++s) {
      auto& to = next[(s + 1) % sections.size()];
      to.insert(to.begin(), sections[s].begin(), sections[s].begin() + 2);
    }
    for (std::size_t s = 0; s < sections.size(); ++s) next[s].insert(next[s].end(), sections[s].begin() + 2, sections[s].end());
    sections = std::move(next);
  }
};

struct Fixture {
  Board board;
  Sizes sizes;
  std::unique_ptr<CollectionView> view;
  explicit Fixture(Shape shape) {
    CollectionView::Options options;
    options.metrics = metricsFor(shape);
    view = std::make_unique<CollectionView>(options);
    view->registerReusable("Cell", [] { return std::make_unique<Cell>(); });
    view->dataSource = &board;
    view->layoutDelegate = &sizes;
    view->resize(800, 600);
    view->show();
    view->reloadData();
    view->setContentOffset(view->contentSize().height() / 2);  // the middle: a band on both sides
    QCoreApplication::processEvents();
  }
};

void layoutPass(benchmark::State& state) {
  Fixture f(static_cast<Shape>(state.range(0)));
  for (auto _ : state) {
    f.view->invalidateLayout();
    f.view->layoutIfNeeded();
  }
  state.counters["built views"] = static_cast<double>(f.view->visibleItemPaths().size());
}
BENCHMARK(layoutPass)->Arg(static_cast<int>(Shape::rows))->Arg(static_cast<int>(Shape::cards))->Unit(benchmark::kMillisecond);

void batchOf100Moves(benchmark::State& state) {
  Fixture f(static_cast<Shape>(state.range(0)));
  const Transaction easeOut{Platform::Animation::easeOut(0.18)};
  for (auto _ : state) {
    state.PauseTiming();
    Animator::shared().finishAll();  // glides of the last batch land; each batch starts its own
    f.board.rotate();
    state.ResumeTiming();
    f.view->performBatchUpdates(
        [](BatchUpdate& u) {
          for (int s = 0; s < sectionCount; ++s) {
            const int to = (s + 1) % sectionCount;
            u.moveItem({s, 0}, {to, 0});
            u.moveItem({s, 1}, {to, 1});
          }
        },
        easeOut);
  }
}
BENCHMARK(batchOf100Moves)->Arg(static_cast<int>(Shape::rows))->Arg(static_cast<int>(Shape::cards))->Unit(benchmark::kMillisecond);

void flowLayoutPass(benchmark::State& state) {
  FlowLayout layout(metricsFor(static_cast<Shape>(state.range(0))));
  Sizes sizes;
  layout.delegate = &sizes;
  const std::vector<int> counts(sectionCount, perSection);
  for (auto _ : state) {
    layout.prepare(800, counts);
    benchmark::DoNotOptimize(layout.contentSize());
  }
}
BENCHMARK(flowLayoutPass)->Arg(static_cast<int>(Shape::rows))->Arg(static_cast<int>(Shape::cards))->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  Animator::shared().useManualClock(true);
  benchmark::Initialize(&argc, argv);
  VornaBench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A full layout pass within 4 ms in both shapes, given in microseconds.
  for (const auto& [run, goal] : {std::pair{"layoutPass/0", "collection-layout-pass-rows"},
                                  std::pair{"layoutPass/1", "collection-layout-pass-cards"}}) {
    if (const auto ms = reporter.milliseconds(run)) VornaBench::reportGoal(goal, *ms * 1000, "us", 4000);
  }
  benchmark::Shutdown();
  return 0;
}
