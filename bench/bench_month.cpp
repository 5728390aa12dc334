// The month grid at scale, in Europe/Berlin: 2,000 events over the four months around 15 March
// 2025 (timed, some over midnight; all-day of one to five days, some across week ends; birthdays;
// declined and unanswered ones; one all-day span from the year 1 to 2100), 300 dated tasks and
// three overlay participants of 50 busy times.
// The grid (controller, collection view and cells over the same data) of 1,000 × 700 points,
// scrolled half a row, shows six week rows; the cells made are those and two rows above and below.
// Each figure is the median and the slowest of 9 runs, with its share of the 8.3 ms frame of 120 Hz:
// - the store synchronisation's build (on the pool, off the frame);
// - the grid's own visible pass after it, every made cell changed: the week bars, the cell lines
//   and models, the comparison with the models shown, the reconfiguration of the changed cells,
//   and the paint of the window;
// - of which the paint alone (of cells that did not change since: their images);
// - the same pass after one title changed (one cell reconfigured);
// - one step of a phased wheel gesture moving the grid by a row, from the wheel event to the
//   painted window (the row of cells that comes into view is made and configured, the rest drawn
//   from images).
// A synchronisation applied during a trackpad gesture leaves its pass for later: with a gesture
// open, each run applies its synchronisation untimed and the pass alone is timed.
// Goal: each frame within 4 ms (0.48 of a frame).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_month

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthStoreSnapshot.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewController.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/FrameTiming.hpp"
#include "platform/ConcurrencyQt/QtMainActor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/CollectionView.hpp"
#include "platform/UI/ScrollView.hpp"

namespace {

constexpr int runs = 9;
constexpr double frameMs = 1000.0 / 120;
constexpr double goalMs = 4;
constexpr int width = 1000;
constexpr int height = 700;

using Figure = VornaBench::FrameFigure;

Figure measure(const std::function<void()>& prepare, const std::function<void()>& run) {
  return VornaBench::measureRuns(runs, prepare, run);
}

void report(const char* name, const char* description, Figure f, bool frame) {
  std::printf("%-56s %s  (%.2f of a frame)\n", description, VornaBench::describe(f).c_str(), f.median / frameMs);
  if (frame) VornaBench::reportGoal(std::string("month-") + name, f.slowest, "ms", goalMs);
}

Platform::Date at(const Platform::Calendar& cal, int month, int day, int hour = 0, int minute = 0) {
  Platform::DateComponents c;
  c.year = 2025;
  c.month = month;
  c.day = day;
  c.hour = hour;
  c.minute = minute;
  return *cal.dateFrom(c);
}

ZelCore::Event sampleEvent(int i, const Platform::Calendar& cal) {
  ZelCore::Event e;
  e.id = "event-" + std::to_string(i);
  e.eventID = e.id;
  e.title = "Event " + std::to_string(i);
  e.calendarID = i % 9 == 0 ? "work" : "personal";
  e.source = i % 2 == 0 ? ZelCore::CalendarSource::googleCalendar("me@example.com")
                        : ZelCore::CalendarSource::appleCalendar();
  static const char* const colors[] = {"#3366FF", "#E0457B", "#F5A623", "#2BB673", "#7B61FF"};
  e.color = colors[i % 5];
  const int day = (i * 7) % 120;  // 1 February + day
  const Platform::Date start = cal.dateByAdding(Platform::CalendarComponent::day, day, at(cal, 2, 1)).value();
  if (i % 10 == 0) {  // all-day, one to five days
    e.isAllDay = true;
    e.startDate = start;
    e.endDate = cal.dateByAdding(Platform::CalendarComponent::day, 1 + i % 5, start).value();
  } else if (i % 37 == 0) {
    e.type = ZelCore::EventType::birthday;
    e.isAllDay = true;
    e.startDate = start;
    e.endDate = cal.dateByAdding(Platform::CalendarComponent::day, 1, start).value();
  } else {
    const int hour = 7 + (i % 16);  // up to 22:00, over midnight for the late ones
    e.startDate = start.addingTimeInterval(hour * 3600.0 + (i % 4) * 900.0);
    e.endDate = e.startDate.addingTimeInterval(3600.0 * (1 + i % 3));
  }
  if (i % 13 == 0) {
    e.attendees = {ZelCore::Participant(std::nullopt, std::nullopt, "Me", "me@example.com", true,
                                        i % 26 == 0 ? ZelCore::ResponseStatus::declined
                                                    : ZelCore::ResponseStatus::needsAction)};
  }
  return e;
}

// Keeps the count of cells the last synchronised pass changed.
struct CountingDelegate final : Vorna::MonthViewControllerDelegate {
  std::string lastLog;
  void fetchMonth(Platform::Date, bool) override {}
  void visibleMonthDidChange(Vorna::MonthViewController&, const Platform::DateInterval&) override {}
  void logDebug(const std::string& message) override { lastLog = message; }
};

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const VornaBench::TemporaryHome home;
  QApplication app(argc, argv);
  const Platform::QtMainActor mainActor;
  using namespace Vorna;

  const Platform::Calendar cal(*Platform::TimeZone::fromIdentifier("Europe/Berlin"), Platform::Locale("en_US"));
  std::vector<ZelCore::Event> events;
  for (int i = 0; i < 2000; ++i) events.push_back(sampleEvent(i, cal));
  {
    // One all-day span from the year 1 to 2100: its lines cost the window's days, not 766,000.
    ZelCore::Event era = sampleEvent(10, cal);
    era.id = era.eventID = "era";
    Platform::DateComponents first;
    first.year = 1;
    first.month = 1;
    first.day = 1;
    Platform::DateComponents last = first;
    last.year = 2100;
    era.startDate = *cal.dateFrom(first);
    era.endDate = *cal.dateFrom(last);
    events.push_back(era);
  }
  std::vector<ZelCore::TaskDo> tasks;
  for (int i = 0; i < 300; ++i) {
    ZelCore::TaskDo t;
    t.id = "task-" + std::to_string(i);
    t.title = "Task " + std::to_string(i);
    t.projectID = "inbox";
    t.startDate = cal.dateByAdding(Platform::CalendarComponent::day, (i * 3) % 120, at(cal, 2, 1, 9)).value();
    t.endDate = t.startDate->addingTimeInterval(1800);
    tasks.push_back(t);
  }
  std::vector<PlannerAvailabilityOverlayParticipant> participants;
  for (int p = 0; p < 3; ++p) {
    PlannerAvailabilityOverlayParticipant who{"p" + std::to_string(p) + "@example.com", "P", "#00AA55", {}};
    for (int i = 0; i < 50; ++i) who.events.push_back(sampleEvent(5000 + p * 50 + i, cal));
    participants.push_back(who);
  }
  MonthStoreSnapshot snapshot{.events = Platform::IdentifiedArray<ZelCore::Event>(events),
                              .tasks = Platform::IdentifiedArray<ZelCore::TaskDo>(tasks),
                              .projects = {},
                              .calendar = cal,
                              .timeZone = cal.timeZone(),
                              .participants = participants,
                              .visibleCalendarIDs = {"personal", "work"},
                              .accentColorHex = "#3366FF"};
  const Platform::Date anchor = at(cal, 3, 15, 12);
  const MonthBufferWindow window = MonthBufferWindow::around(anchor, cal, 1);

  MonthDaySummaries summaries;
  report("store-sync-build", "store synchronisation: build (pool)",
         measure([] {}, [&] { summaries = snapshot.build(window); }), false);
  std::size_t lines = 0;
  for (const auto& [day, s] : summaries) lines += s.allDay.size() + s.timed.size();
  std::printf("days %zu, lines %zu\n", summaries.size(), lines);

  // The grid over the same collections, scrolled half a row below the first week of March.
  Platform::IdentifiedArray<ZelCore::UserCalendar> calendars;
  for (const char* id : {"personal", "work"}) {
    calendars.append(ZelCore::UserCalendar(ZelCore::AccessRole::owner, "3366FF", id, id, ZelCore::CalendarSource::appleCalendar()));
  }
  Platform::Shared(SharedKeys::allCalendars).set(calendars);
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>(events));
  Platform::Shared(SharedKeys::allTasks).set(Platform::IdentifiedArray<ZelCore::TaskDo>(tasks));
  PlannerAvailabilityOverlayEntry toolbar;
  toolbar.participants = participants;
  Platform::Shared(SharedKeys::plannerAvailabilityOverlay).set(PlannerAvailabilityOverlayState{toolbar, std::nullopt});
  Platform::Shared(SharedKeys::selectedDate).set(at(cal, 3, 12));
  Platform::Shared(SharedKeys::selectedEvents).set({"event-11"});
  const Platform::Locale locale("en_US");
  QWidget gridWindow;
  gridWindow.resize(width, height + 30);
  auto* grid = new MonthViewController(cal, cal.timeZone(), locale, &gridWindow);  // owned by the window
  const auto counter = std::make_shared<CountingDelegate>();
  grid->delegate = counter;
  grid->setGeometry(0, 0, width, height + 30);
  gridWindow.show();
  const auto spin = [](const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  spin([&] { return grid->sectionStride() > 0; });
  grid->scrollToMonth(at(cal, 3, 15), false);
  spin([&] { return grid->activeBufferWindow() && grid->activeBufferWindow()->holds(at(cal, 3, 15)); });
  grid->setContentOffset(grid->contentOffset() + grid->sectionStride() / 2);
  spin([] { return false; }, 500);  // a quiet while: the debounces run, nothing waits
  std::printf("cells made %zu (stride %.0f)\n", grid->collectionView().visibleItemPaths().size(), grid->sectionStride());

  QImage image(width, height + 30, QImage::Format_ARGB32_Premultiplied);
  const auto paint = [&] {
    QPainter p(&image);
    gridWindow.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  };
  grid->willStartLiveScroll();
  const auto synchronise = [&](const std::vector<ZelCore::Event>& next) {
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>(next));
    const int applied = grid->appliedStoreSyncs();
    grid->syncFromStore();
    spin([&] { return grid->appliedStoreSyncs() > applied; });
  };
  // One frame after a synchronisation: the grid's pass over its made cells, then the paint.
  const auto pass = [&] {
    grid->refreshVisibleCells(MonthVisibleUpdateReason::storeSync);
    paint();
  };
  pass();  // warms the fonts
  // Every made cell changed: every title differs from the one shown.
  int round = 0;
  report("visible-pass-all-changed", "one frame: the pass with every made cell changed",
         measure(
             [&] {
               auto copy = events;
               const std::string mark = ++round % 2 == 0 ? " A" : " B";
               for (auto& e : copy) e.title += mark;
               synchronise(copy);
             },
             pass),
         true);
  std::printf("last pass: %s\n", counter->lastLog.c_str());
  report("paint", "of which: the paint of the window", measure([] {}, paint), false);
  // One title changed: the build runs on the pool; the frame is the pass that follows. The titles
  // shown are the plain ones first.
  synchronise(events);
  pass();
  int flip = 0;
  report("visible-pass-one-title", "one frame: the pass after one title changed",
         measure(
             [&] {
               auto copy = events;
               copy[11].title = (flip++ % 2 == 0) ? "Renamed" : "Event 11";
               synchronise(copy);
             },
             pass),
         true);
  std::printf("last pass: %s\n", counter->lastLog.c_str());
  synchronise(events);
  pass();

  QWidget& viewport = *grid->collectionView().scrollView().viewport();
  const QPointF centre(viewport.rect().center());
  // The scroll bar moves three lines of 20 points for each 120 of angle, the trackpad's pixels
  // aside: an angle of twice the row moves the grid by the row.
  const auto wheel = [&](Qt::ScrollPhase phase, int dy) {
    QWheelEvent event(centre, viewport.mapToGlobal(centre), QPoint(0, dy), QPoint(0, 2 * dy), Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(&viewport, &event);
  };
  wheel(Qt::ScrollBegin, 0);
  // Always down: each step brings a row no one painted yet into view, and makes the one below.
  const int row = static_cast<int>(grid->sectionStride());
  double moved = 0;
  const auto step = [&] {
    const double before = grid->contentOffset();
    wheel(Qt::ScrollUpdate, -row);
    QPainter p(&image);
    gridWindow.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    moved = std::max(moved, std::abs(grid->contentOffset() - before));
  };
  step();
  report("phased-wheel-row", "one frame: a phased wheel step of a row (the grid)", measure([] {}, step), true);
  std::printf("wheel step moved %.0f points (row %d)\n", moved, row);
  wheel(Qt::ScrollEnd, 0);
  return 0;
}
