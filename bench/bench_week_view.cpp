// The week controller at scale: 20,000 events over five years (one in six all-day) and 2,000 timed
// tasks in the shared collections, a seven-day grid of 700 × 600 points. Each figure is the median
// and the slowest of 30 runs:
// - one store sync on the GUI thread: the snapshot of the collections, and the apply step (the
//   records handed over, the canvas window asked for, the strip's packing pass), with its share of
//   the 8.3 ms frame of 120 Hz (goal ≤ 4 ms);
// - one live-scroll step on the GUI thread: the move, the canvas window asked for, the repaint of
//   canvas and strip (goal ≤ 4 ms);
// - the worker's mapping of one sync, with its share of the 0.25 s coalescing window (goal ≤ 0.2).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_week_view

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayStripView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewController.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/FrameTiming.hpp"
#include "platform/ConcurrencyQt/QtMainActor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace {

constexpr int runs = 30;
constexpr double frameMs = 1000.0 / 120;
constexpr double goalMs = 4;
constexpr double coalescingMs = 250;
constexpr double workerGoalShare = 0.2;
constexpr int events = 20'000;
constexpr int tasks = 2'000;
constexpr int spanDays = 5 * 365;

using Figure = VornaBench::FrameFigure;

Figure measure(const std::function<void()>& prepare, const std::function<void()>& run) {
  return VornaBench::measureRuns(runs, prepare, run);
}

void report(const char* name, const char* description, Figure f, double budgetMs, double goalShare) {
  std::printf("%-44s %s  (%.3f of %.1f ms)\n", description, VornaBench::describe(f).c_str(), f.median / budgetMs,
              budgetMs);
  VornaBench::reportGoal(std::string("week-view-") + name, f.median / budgetMs, "share", goalShare);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const VornaBench::TemporaryHome home;
  QApplication app(argc, argv);
  const Platform::QtMainActor mainActor;
  using namespace Vorna;

  const Platform::Calendar cal(*Platform::TimeZone::fromIdentifier("Europe/Berlin"), Platform::Locale("en_US"));
  const Platform::Date today = *cal.dateFrom({.year = 2025, .month = 10, .day = 1, .hour = 12});
  const Platform::Date base = WeekViewController::defaultBaseDate(cal, today);

  Platform::IdentifiedArray<ZelCore::UserCalendar> calendars;
  calendars.append(ZelCore::UserCalendar(ZelCore::AccessRole::owner, "3366FF", "work", "Work",
                                         ZelCore::CalendarSource::appleCalendar()));
  Platform::Shared(SharedKeys::allCalendars).set(calendars);
  Platform::IdentifiedArray<ZelCore::Event> allEvents;
  for (int i = 0; i < events; ++i) {
    ZelCore::Event e;
    e.id = "event-" + std::to_string(i);
    e.eventID = "p-" + e.id;
    e.title = "Meeting " + std::to_string(i % 97);
    e.calendarID = "work";
    e.color = "FF8800";
    e.isAllDay = i % 6 == 0;
    const double day = static_cast<double>((i * 7919) % spanDays);
    e.startDate = base.addingTimeInterval(day * 86400 + (e.isAllDay ? 0 : 8 * 3600 + (i % 10) * 3600));
    e.endDate = e.startDate.addingTimeInterval(e.isAllDay ? 86400.0 * (1 + i % 3) : 3600);
    allEvents.append(std::move(e));
  }
  Platform::IdentifiedArray<ZelCore::TaskDo> allTasks;
  for (int i = 0; i < tasks; ++i) {
    ZelCore::TaskDo t;
    t.id = "task-" + std::to_string(i);
    t.title = "Task " + std::to_string(i);
    t.projectID = "inbox";
    t.startDate = base.addingTimeInterval(static_cast<double>((i * 104729) % spanDays) * 86400 + 14 * 3600);
    t.endDate = t.startDate->addingTimeInterval(1800);
    allTasks.append(std::move(t));
  }
  Platform::Shared(SharedKeys::allEvents).set(allEvents);
  Platform::Shared(SharedKeys::allTasks).set(allTasks);
  // A five-year window of display dates, so every event is mapped.
  Platform::Shared(SharedKeys::displayStartDate).set(base);
  Platform::Shared(SharedKeys::displayEndDate).set(base.addingTimeInterval(spanDays * 86400.0));

  auto controller = WeekViewController::make(
      {.calendar = cal, .timeZone = cal.timeZone(), .locale = Platform::Locale("en_US"), .baseDate = base});
  QWidget window;
  QWidget* root = controller->view();
  root->setParent(&window);
  root->setGeometry(0, 0, 48 + 700, 44 + 24 + 600);
  window.resize(48 + 700, 44 + 24 + 600);
  window.show();
  QCoreApplication::processEvents();

  const auto window5 = controller->storeSyncWindow();
  WeekStoreSync::Snapshot snapshot;
  report("sync-snapshot", "store sync, GUI thread: snapshot",
         measure([] {}, [&] { snapshot = controller->makeStoreSyncSnapshot(); }), frameMs, goalMs / frameMs);
  std::optional<WeekStoreSync::Result> result;
  report("sync-worker", "store sync, worker: mapping", measure([] {}, [&] { result = WeekStoreSync::build(snapshot, window5); }),
         coalescingMs, workerGoalShare);
  std::printf("records: %zu timed, %zu all-day\n", result->timedEvents->size(), result->allDayEvents->size());
  bool flip = false;
  report("sync-apply", "store sync, GUI thread: apply and strip pass",
         measure(
             [&] {
               // Alternate two record lists, so each apply hands over a different one.
               flip = !flip;
               if (flip) controller->setAllDayEvents(std::make_shared<const std::vector<AllDayEvent>>());
             },
             [&] {
               controller->setTimedEvents(result->timedEvents);
               controller->setAllDayEvents(result->allDayEvents);
             }),
         frameMs, goalMs / frameMs);

  QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
  const auto paint = [&] {
    QPainter p(&image);
    window.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  };
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  paint();
  auto& scroll = controller->scrollModel();
  report("live-step", "live-scroll step, GUI thread: move, refresh, paint",
         measure([] { QCoreApplication::processEvents(); },
                 [&] {
                   scroll.setOrigin(scroll.origin() + QPointF(13, 0));
                   controller->refreshCanvasEvents();
                   paint();
                 }),
         frameMs, goalMs / frameMs);
  return 0;
}
