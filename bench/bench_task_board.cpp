// The project board at scale: 500 tasks in 20 sections (every seventh task repeating, so two-line
// rows mix in) on a board 600 x 900 points. Prints the time of one layout pass of the whole board
// (the rows' sizes asked again, as a text-scale change or a width change does), then the time of one
// setProps whose sections changed (one task retitled, in a section below the screen or in the first
// one), the reload included, as the median of several. Goal: each within 4 ms (half a frame at 120 Hz).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_task_board

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Sources/Projects/AppKitProject/TaskBoardViewController.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "platform/ConcurrencyQt/QtMainActor.hpp"
#include "platform/UI/CollectionView.hpp"

namespace {

constexpr int taskCount = 500;
constexpr int sectionCount = 20;
constexpr int passes = 50;

std::vector<Vorna::TaskSection> makeSections(const std::string& retitled = {}) {
  std::vector<Vorna::TaskSection> sections;
  for (int s = 0; s < sectionCount; ++s) {
    Vorna::TaskSection section{s == 0 ? "P" : "S" + std::to_string(s), "Section " + std::to_string(s), {}, {},
                               Vorna::SectionKind::normal()};
    for (int i = s; i < taskCount; i += sectionCount) {
      ZelCore::TaskDo task;
      task.id = "task-" + std::to_string(i);
      task.title = task.id == retitled ? "Renamed" : "Task number " + std::to_string(i);
      task.projectID = "P";
      task.sectionID = section.id;
      task.index = i * 1024;
      if (i % 7 == 0) task.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1);
      section.items.push_back(task);
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const VornaBench::TemporaryHome home;
  QApplication app(argc, argv);
  const Platform::QtMainActor mainActor;

  auto project = ZelCore::Project::makeBaseProject("inbox");
  project.id = "P";
  Vorna::TaskBoardViewController board;
  board.resize(600, 900);
  board.show();
  QElapsedTimer first;
  first.start();
  board.setProps({makeSections(), Vorna::ProjectHeaderModel{project, std::nullopt}, true});
  board.collectionView().layoutIfNeeded();
  QCoreApplication::processEvents();
  std::printf("first load (500 tasks, 20 sections): %.2f ms\n", ms(first));

  std::vector<double> times;
  for (int i = 0; i < passes; ++i) {
    QElapsedTimer t;
    t.start();
    board.collectionView().invalidateLayout();
    board.collectionView().layoutIfNeeded();
    times.push_back(ms(t));
  }
  std::sort(times.begin(), times.end());
  std::printf("layout pass: median %.3f ms, worst %.3f ms (goal 4 ms)\n", times[times.size() / 2], times.back());

  // Each setProps retitles one task (back and forth), so each one changes one section: one far
  // below the screen, or the first one, on screen.
  const auto applyTimes = [&](const std::string& retitled) {
    std::vector<double> applies;
    for (int i = 0; i < passes; ++i) {
      QElapsedTimer apply;
      apply.start();
      board.setProps({makeSections(i % 2 == 0 ? retitled : ""), Vorna::ProjectHeaderModel{project, std::nullopt}, true});
      board.collectionView().layoutIfNeeded();
      QCoreApplication::processEvents();
      applies.push_back(ms(apply));
    }
    std::sort(applies.begin(), applies.end());
    return applies;
  };
  const auto below = applyTimes("task-250");
  const auto onScreen = applyTimes("task-20");
  std::printf("setProps with one changed section below the screen, reload included: median %.3f ms, worst %.3f ms (goal 4 ms)\n",
              below[below.size() / 2], below.back());
  std::printf("setProps with one changed section on screen, reload included: median %.3f ms, worst %.3f ms (goal 4 ms)\n",
              onScreen[onScreen.size() / 2], onScreen.back());
  VornaBench::reportGoal("board-layout-pass", times[times.size() / 2], "ms", 4);
  VornaBench::reportGoal("board-setprops-one-changed-section-below-screen", below[below.size() / 2], "ms", 4);
  VornaBench::reportGoal("board-setprops-one-changed-section-on-screen", onScreen[onScreen.size() / 2], "ms", 4);
  return 0;
}
