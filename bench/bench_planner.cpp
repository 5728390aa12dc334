// The Today page with the planner beside its task pane, 1,400 × 900 points, in Europe/Berlin:
// 2,000 events over the four months around 12 March 2025 (one in ten all-day) on two visible
// calendars, and 300 dated tasks (one in three timed). Each figure is the median and the slowest of
// 9 runs, with its share of the 8.3 ms frame of 120 Hz:
// - one frame of a drag of the resize bar that makes the planner 10 points wider (the Today
//   store's step, the relayout of both panes and the grid, and the paint of the whole page), with
//   the planner in the week and in the month layout;
// - one switch from the week to the month layout (the month host and its controller made, the
//   first layout and visible pass, and the paint of the page).
// Goals: a drag frame within 4 ms; a switch within three frames.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_planner

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Planner/PlannerView.hpp"
#include "app/Sources/Today/TodayFeature.hpp"
#include "app/Sources/Today/TodayPlannerPane.hpp"
#include "app/Sources/Today/TodayView.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/FrameTiming.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/ConcurrencyQt/QtMainActor.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"

namespace {

constexpr int runs = 9;
constexpr double frameMs = 1000.0 / 120;
constexpr double dragGoalMs = 4;
constexpr double switchGoalFrames = 3;
constexpr int width = 1400;
constexpr int height = 900;

using Figure = VornaBench::FrameFigure;

void report(const char* description, Figure f) {
  std::printf("%-58s %s  (%.2f of a frame)\n", description, VornaBench::describe(f).c_str(), f.median / frameMs);
}

Platform::Date at(const Platform::Calendar& cal, int month, int day, int hour = 0) {
  Platform::DateComponents c;
  c.year = 2025;
  c.month = month;
  c.day = day;
  c.hour = hour;
  return *cal.dateFrom(c);
}

ZelCore::Event sampleEvent(int i, const Platform::Calendar& cal) {
  ZelCore::Event e;
  e.id = "event-" + std::to_string(i);
  e.eventID = e.id;
  e.title = "Event " + std::to_string(i);
  e.calendarID = i % 3 == 0 ? "work" : "home";
  e.color = i % 3 == 0 ? "3366FF" : "34C759";
  const Platform::Date day = *cal.dateByAdding(Platform::CalendarComponent::day, (i * 7) % 120, at(cal, 1, 26));
  if (i % 10 == 0) {
    e.isAllDay = true;
    e.startDate = day;
    e.endDate = *cal.dateByAdding(Platform::CalendarComponent::day, 1 + i % 3, day);
  } else {
    e.startDate = day.addingTimeInterval((7 + i % 14) * 3600.0 + (i % 4) * 900.0);
    e.endDate = e.startDate.addingTimeInterval(1800.0 * (1 + i % 4));
  }
  return e;
}

ZelCore::TaskDo sampleTask(int i, const Platform::Calendar& cal) {
  ZelCore::TaskDo t;
  t.id = "task-" + std::to_string(i);
  t.title = "Task " + std::to_string(i);
  t.projectID = "inbox";
  t.sectionID = "inbox";
  const Platform::Date day = *cal.dateByAdding(Platform::CalendarComponent::day, (i * 3) % 120, at(cal, 1, 26));
  t.startDate = day.addingTimeInterval(9 * 3600.0 + (i % 8) * 3600.0);
  if (i % 3 == 0) {
    t.startDateIncludesTime = true;
    t.endDate = t.startDate->addingTimeInterval(1800);
  }
  return t;
}

// Lets the page take in what changed: posted renders, layouts and main-actor work.
void drain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

void paint(QWidget& window, QImage& image) {
  QPainter painter(&image);
  window.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const VornaBench::TemporaryHome home;
  QApplication app(argc, argv);
  const Platform::QtMainActor mainActor;
  using namespace Vorna;

  Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
  Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
  const Platform::Calendar cal(*Platform::TimeZone::fromIdentifier("Europe/Berlin"), Platform::Locale("en_US"));

  Platform::IdentifiedArray<ZelCore::UserCalendar> calendars;
  calendars.append(ZelCore::UserCalendar(ZelCore::AccessRole::owner, "3366FF", "work", "Work",
                                         ZelCore::CalendarSource::appleCalendar()));
  calendars.append(ZelCore::UserCalendar(ZelCore::AccessRole::owner, "34C759", "home", "Home",
                                         ZelCore::CalendarSource::appleCalendar()));
  Platform::Shared(SharedKeys::allCalendars).set(calendars);
  std::vector<ZelCore::Event> events;
  for (int i = 0; i < 2000; ++i) events.push_back(sampleEvent(i, cal));
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>(events));
  std::vector<ZelCore::TaskDo> tasks;
  for (int i = 0; i < 300; ++i) tasks.push_back(sampleTask(i, cal));
  Platform::Shared(SharedKeys::allTasks).set(Platform::IdentifiedArray<ZelCore::TaskDo>(tasks));
  Platform::Shared(SharedKeys::selectedDate).set(at(cal, 3, 12, 15));
  Platform::Shared layout(SharedKeys::plannerLayout);
  layout.set(PlannerLayout::week);
  Platform::Shared(SharedKeys::taskListsWidth).set(0.4);

  auto values = Platform::DependencyValues::processDefault();
  values.set<TodayPlannerPaneKey>(TodayPlannerPaneKey::liveValue());
  Platform::DependencyValues::setProcessDefault(values);

  auto store = Platform::makeStore<TodayFeature>(TodayFeature::State{});
  QWidget window;
  auto* column = new QVBoxLayout(&window);  // owned by the window
  column->setContentsMargins(0, 0, 0, 0);
  auto* today = new TodayView(store, &window);  // owned by the window
  column->addWidget(today);
  window.resize(width, height);
  window.show();
  drain();
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  paint(window, image);

  std::printf("Today page %d x %d, %zu events, %zu tasks\n", width, height, events.size(), tasks.size());
  double translation = 0;
  const auto dragStep = [&] {
    translation -= 10;  // the bar left by 10 points: the planner 10 points wider
    store.send(TodayFeature::TasksListsResized{translation, static_cast<double>(width)});
    drain();
    paint(window, image);
  };
  const auto dragFrame = [&](PlannerLayout shown) {
    layout.set(shown);
    drain();
    paint(window, image);
    translation = 0;
    const Figure f = VornaBench::measureRuns(runs, [] {}, dragStep);
    store.send(TodayFeature::TasksListsResizeEnded{});
    Platform::Shared(SharedKeys::taskListsWidth).set(0.4);
    drain();
    return f;
  };
  // For reference: the paint of the page alone, nothing changed.
  layout.set(PlannerLayout::week);
  drain();
  report("paint of the page alone, week", VornaBench::measureRuns(runs, [] {}, [&] { paint(window, image); }));
  layout.set(PlannerLayout::month);
  drain();
  report("paint of the page alone, month", VornaBench::measureRuns(runs, [] {}, [&] { paint(window, image); }));
  report("paint of the planner alone, month", VornaBench::measureRuns(runs, [] {}, [&] {
           QPainter painter(&image);
           today->planner()->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
         }));
  const Figure week = dragFrame(PlannerLayout::week);
  report("drag frame, planner 10 points wider, week", week);
  const Figure month = dragFrame(PlannerLayout::month);
  report("drag frame, planner 10 points wider, month", month);

  const Figure switching = VornaBench::measureRuns(
      runs,
      [&] {
        layout.set(PlannerLayout::week);
        drain();
        paint(window, image);
      },
      [&] {
        layout.set(PlannerLayout::month);
        drain();
        paint(window, image);
      });
  report("switch from week to month", switching);

  VornaBench::reportGoal("planner-drag-frame-week", week.slowest, "ms", dragGoalMs);
  VornaBench::reportGoal("planner-drag-frame-month", month.slowest, "ms", dragGoalMs);
  VornaBench::reportGoal("planner-switch-week-to-month", switching.slowest / frameMs, "frame", switchGoalFrames);
  Platform::TimeZone::setProcessDefault(std::nullopt);
  Platform::Locale::setProcessDefault(std::nullopt);
  return 0;
}
