// The month grid at scale, in Europe/Berlin: 2,000 events over the four months around 15 March
// 2025 (timed, some over midnight; all-day of one to five days, some across week ends; birthdays;
// declined and unanswered ones; one all-day span from the year 1 to 2100), 300 dated tasks and
// three overlay participants of 50 busy times.
// A grid of 1,000 × 700 points scrolled half a row shows six week rows; the cells made are those
// and two rows above and below. Each figure is the median and the slowest of 9 runs, with its
// share of the 8.3 ms frame of 120 Hz:
// - the store synchronisation's build (on the pool, off the frame);
// - one pass over the made cells after it, every cell changed: the week bars, the cell lines and
//   models, the comparison with the models shown, the reconfiguration of the changed cells and
//   the paint of the six visible rows;
// - of which the paint alone (of cells that did not change since: their images);
// - the same pass after one title changed (one cell reconfigured);
// - on the grid itself (controller, collection view and cells over the same data): one step of a
//   phased wheel gesture moving the grid by a row, from the wheel event to the painted window
//   (the row of cells that comes into view is made and configured, the rest drawn from images).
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

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCellLines.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCollectionViewLayout.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCell.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthStoreSnapshot.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekBars.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewController.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekSections.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/CollectionView.hpp"
#include "platform/UI/ScrollView.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/FrameTiming.hpp"
#include "bench/BenchHome.hpp"
#include "platform/ConcurrencyQt/QtMainActor.hpp"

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
  std::printf("%-56s median %7.3f ms  slowest %7.3f ms  (%.2f of a frame)\n", description, f.median, f.slowest,
              f.median / frameMs);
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

  // The grid: five rows fill the height; scrolled half a row below the first week of March.
  MonthCollectionViewLayout layout;
  layout.prepare(QSizeF(width, 420 * 200), height, 420);
  const double stride = layout.sectionStride();
  MonthWeekSections sections(cal, anchor);
  const int top = sections.section(at(cal, 3, 1));
  const double offset = MonthWeekSections::offset(top, stride) + stride / 2;
  const QRectF visible(0, offset, width, height);
  std::vector<Platform::UI::IndexPath> made;
  for (const auto& a : layout.itemsIn(visible)) made.push_back(a.path);
  std::printf("cells made %zu (stride %.0f)\n", made.size(), stride);

  QWidget host;
  host.resize(width, height);
  std::map<Platform::UI::IndexPath, MonthDayCell*> cells;
  for (const auto& path : made) {
    auto* cell = new MonthDayCell(&host);
    const QRectF frame = layout.frame(path).translated(0, -offset);
    cell->setGeometry(frame.toAlignedRect());
    cell->show();
    cells[path] = cell;
  }
  host.show();
  QCoreApplication::processEvents();

  std::map<Platform::Date, MonthCellViewModel> shown;
  const std::set<std::string> selected{"event-11"};
  const Platform::Date selectedDay = at(cal, 3, 12);
  const Platform::Locale locale("en_US");
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // One pass over the made cells, as the visible update runs it.
  const auto pass = [&] {
    std::map<int, MonthWeekBars> bars;
    std::vector<Platform::UI::IndexPath> changed;
    for (const auto& path : made) {
      auto found = bars.find(path.section);
      if (found == bars.end()) {
        std::array<const MonthDaySummary*, 7> week{};
        const Platform::Date start = sections.weekStart(path.section);
        for (int c = 0; c < 7; ++c) {
          const auto day = sections.dayStart(cal.dateByAdding(Platform::CalendarComponent::day, c, start).value());
          const auto s = summaries.find(day);
          week.at(static_cast<std::size_t>(c)) = s == summaries.end() ? nullptr : &s->second;
        }
        found = bars.emplace(path.section, MonthWeekBars::build(start, week, cal)).first;
      }
      const Platform::Date day = sections.dayStart(
          cal.dateByAdding(Platform::CalendarComponent::day, path.item, sections.weekStart(path.section)).value());
      const auto summary = summaries.find(day);
      const auto& dayBars = found->second.day(static_cast<std::size_t>(path.item));
      std::vector<bool> titles(dayBars.size());
      for (std::size_t i = 0; i < dayBars.size(); ++i) titles[i] = dayBars[i].showTitle;
      const auto cellLines = MonthCellLines::make(
          dayBars, titles,
          summary == summaries.end() ? std::span<const MonthEventLine>() : std::span(summary->second.timed), selected,
          MonthDayCell::rowCapacity(layout.cellSize().height()));
      MonthCellViewModel model{.dayStart = day,
                               .dayNumberText = std::to_string(cal.component(Platform::CalendarComponent::day, day)),
                               .isToday = false,
                               .isSelected = day == selectedDay,
                               .isInDisplayedMonth = cal.component(Platform::CalendarComponent::month, day) == 3,
                               .isWeekend = cal.isDateInWeekend(day),
                               .lines = cellLines.lines,
                               .droppedLineCount = cellLines.droppedCount};
      auto old = shown.find(day);
      if (old != shown.end() && old->second == model) continue;
      shown[day] = std::move(model);
      changed.push_back(path);
    }
    for (const auto& path : changed) {
      const Platform::Date day = sections.dayStart(
          cal.dateByAdding(Platform::CalendarComponent::day, path.item, sections.weekStart(path.section)).value());
      cells[path]->configure(shown[day], locale, cal.timeZone());
    }
    QPainter p(&image);
    host.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  };
  pass();  // warms the fonts
  // Every made cell changed: none keeps the model (and the image) it showed.
  const auto forgetAll = [&] {
    shown.clear();
    for (auto& [path, cell] : cells) cell->prepareForReuse();
  };
  report("visible-pass-all-changed", "one frame: the pass with every made cell changed", measure(forgetAll, pass), true);
  report("paint", "of which: the paint of the six visible rows", measure([] {}, [&] {
           QPainter p(&image);
           host.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
         }), false);
  // One title changed: the build runs on the pool; the frame is the pass that follows.
  ZelCore::Event renamed = events[11];
  renamed.title = "Renamed";
  int flip = 0;
  report("visible-pass-one-title", "one frame: the pass after one title changed",
         measure(
             [&] {
               auto copy = events;
               copy[11].title = (flip++ % 2 == 0) ? "Renamed" : "Event 11";
               snapshot.events = Platform::IdentifiedArray<ZelCore::Event>(copy);
               summaries = snapshot.build(window);
             },
             pass),
         true);

  // The grid itself, over the same collections, six rows on screen.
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
  QWidget gridWindow;
  gridWindow.resize(width, height + 30);
  auto* grid = new MonthViewController(cal, cal.timeZone(), locale, &gridWindow);  // owned by the window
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
