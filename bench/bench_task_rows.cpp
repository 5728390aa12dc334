// Task rows at scale: 2,000 rows (titles, tags, reminders, deadlines, repeat rules, start chips),
// each with its own row store, in a lazy keyed list inside a scroll view of 600 x 800 points.
// Prints the time to build and lay out the list, then the time per frame of one scroll step of
// three wheel notches and of one write of "selectedTask" (every row observes it): the median and the
// slowest of several, each frame the events the change posted (its layout, then the paint of what
// it changed), with the paints counted to show each frame painted once. Goal: each frame under 8 ms.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_task_rows

#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Tasks/TaskFeature.hpp"
#include "app/Sources/Tasks/TaskView.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/FrameTiming.hpp"
#include "platform/ConcurrencyQt/QtMainActor.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/KeyedList.hpp"
#include "platform/UI/ScrollView.hpp"

namespace {

constexpr int rowCount = 2000;
constexpr int notches = 3;

struct Row {
  std::string id;
  Platform::Store<Vorna::TaskFeature> store;
};

ZelCore::TaskDo makeTask(int n, Platform::Date now) {
  ZelCore::TaskDo task;
  task.id = "task-" + std::to_string(n);
  task.title = "Task number " + std::to_string(n) + " with a title of ordinary length";
  task.projectID = "project-" + std::to_string(n % 20);
  task.isRepeating = false;
  if (n % 3 == 0) task.tags = {"tag-1"};
  if (n % 4 == 0) task.reminder = now.addingTimeInterval(3600.0 * (n % 48 - 24));
  if (n % 5 == 0) task.deadline = now.addingTimeInterval(86400.0 * (n % 10 - 5));
  if (n % 7 == 0) {
    task.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::weekly, 1, {ZelCore::Weekday::monday});
  } else if (n % 2 == 0) {
    task.startDate = now.addingTimeInterval(86400.0 * (n % 9 - 3));
    task.startDateIncludesTime = n % 4 == 0;
  }
  if (n % 6 == 0) task.notes = "Notes";
  return task;
}

// Counts the paints a widget receives.
class PaintCounter final : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// One frame: the layout a change posted, then the paint it asked for.
VornaBench::FrameTime frame(const std::function<void()>& change) {
  return VornaBench::timedFrame([&] {
    change();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  });
}

constexpr int samples = 9;

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const VornaBench::TemporaryHome home;
  QApplication app(argc, argv);
  const Platform::QtMainActor mainActor;
  const Platform::Date now = Platform::Date::now();

  std::vector<Row> rows;
  rows.reserve(rowCount);
  for (int n = 0; n < rowCount; ++n) {
    auto task = makeTask(n, now);
    rows.push_back({task.id, Platform::makeStore<Vorna::TaskFeature>(Vorna::TaskFeature::State(false, task))});
  }

  QElapsedTimer build;
  build.start();
  Platform::UI::ScrollView scroll;
  auto list = std::make_unique<Platform::UI::KeyedList<Row, Vorna::TaskView>>(
      Platform::UI::ListBase::Options{.spacing = 2, .lazy = true, .estimatedExtent = 36});
  auto* rowsList = list.get();
  rowsList->makeRow = [](const Row& row) { return new Vorna::TaskView({.showBackground = true, .store = row.store}); };
  rowsList->apply(rows, Platform::UI::Transaction::none());
  scroll.setContent(std::move(list));
  scroll.resize(600, 800);
  const double firstFrame = frame([&] { scroll.show(); }).wallMs;
  const double buildMs = static_cast<double>(build.nsecsElapsed()) / 1e6;

  PaintCounter counter;
  scroll.viewport()->installEventFilter(&counter);
  std::vector<VornaBench::FrameTime> scrolling;
  for (int i = 0; i < samples; ++i) {
    scrolling.push_back(frame([&] {
      const QPointF at(300, 400);
      QWheelEvent wheel(at, scroll.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(scroll.viewport(), &wheel);
    }));
  }
  const int scrollPaints = counter.paints;
  // Back at the top, each write moves the selection between two rows on screen.
  frame([&] { scroll.setOffset(0); });
  counter.paints = 0;
  std::vector<VornaBench::FrameTime> selecting;
  for (int i = 0; i < samples; ++i) {
    const std::string id = "task-" + std::to_string(1 + i);
    selecting.push_back(frame([&] { Platform::Shared(Vorna::SharedKeys::selectedTask).set(id); }));
  }
  const int selectPaints = counter.paints;
  const VornaBench::FrameFigure scrolled = VornaBench::figureOf(scrolling);
  const VornaBench::FrameFigure selected = VornaBench::figureOf(selecting);

  std::printf("rows: %d (built %d)\n", rowCount, rowsList->rowsBuilt());
  std::printf("build and first layout: %.1f ms (first frame %.1f ms)\n", buildMs, firstFrame);
  std::printf("scroll step of %d notches: %s, %d paints in %d frames (goal under 8 ms)\n", notches,
              VornaBench::describe(scrolled).c_str(), scrollPaints, samples);
  std::printf("one write of \"selectedTask\": %s, %d paints in %d frames (goal under 8 ms)\n",
              VornaBench::describe(selected).c_str(), selectPaints, samples);
  VornaBench::reportGoal("rows-scroll-frame-median", scrolled.median, "ms", 8);
  VornaBench::reportGoal("rows-selected-task-frame-median", selected.median, "ms", 8);
  return 0;
}
