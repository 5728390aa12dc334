// The week grid at scale: a week of 500 timed items (overlapping clusters, items past midnight,
// tasks) and 50 all-day bars, on a canvas of 1400 x 900 points (seven columns of 200). Each figure
// is the median and the slowest of 50 runs, and its share of the 8.3 ms frame of 120 Hz:
// - the layout: the frame-cache rebuild of the canvas (frames and their texts), and the strip's
//   packing pass;
// - the paint of the canvas (its boxes from the box cache, every box and text afresh, every box
//   afresh after a first theme switch, and the boxes kept for the appearance switched back to),
//   the strip and the header;
// - a horizontal wheel step that keeps the laid-out columns, and one that brings a new column in
//   (a rebuild and a paint).
// Goal: each within 4 ms (0.48 of a frame).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_week_grid

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Sources/Planner/MacPlanner/AllDayStripView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekHeaderView.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/FrameTiming.hpp"
#include "bench/BenchHome.hpp"
#include "bench/WeekGridSample.hpp"
#include "platform/ConcurrencyQt/QtMainActor.hpp"
#include "platform/UI/ScrollModel.hpp"

namespace {

constexpr int runs = 50;
constexpr double frameMs = 1000.0 / 120;
constexpr double goalMs = 4;
constexpr int width = 1400;
constexpr int height = 900;

using Figure = VornaBench::FrameFigure;

Figure measure(const std::function<void()>& prepare, const std::function<void()>& run) {
  return VornaBench::measureRuns(runs, prepare, run);
}

void report(const char* name, const char* description, Figure f) {
  std::printf("%-48s %s  (%.2f of a frame)\n", description, VornaBench::describe(f).c_str(), f.median / frameMs);
  VornaBench::reportGoal(std::string("week-grid-") + name, f.median, "ms", goalMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const VornaBench::TemporaryHome home;
  QApplication app(argc, argv);
  const Platform::QtMainActor mainActor;

  const Platform::Calendar cal(*Platform::TimeZone::fromIdentifier("Europe/Berlin"), Platform::Locale("en_US"));
  Platform::DateComponents monday;
  monday.year = 2025;
  monday.month = 6;
  monday.day = 9;
  const Platform::Date base = *cal.dateFrom(monday);
  Vorna::CalendarGeometryConstants constants;
  constants.dayWidth = width / 7.0;

  Platform::UI::ScrollModel scroll;
  QWidget window;
  auto* canvas = new Vorna::WeekCanvasView({.calendar = cal,
                                            .timeZone = cal.timeZone(),
                                            .locale = Platform::Locale("en_US"),
                                            .baseDate = base,
                                            .constants = constants,
                                            .totalDays = 3650},
                                           scroll, &window);
  canvas->setGeometry(0, 0, width, height);
  window.resize(width, height);
  window.show();
  QCoreApplication::processEvents();
  scroll.setOrigin(QPointF(0, constants.allDayHeight + 7 * constants.hourRowHeight));
  canvas->setTimedEvents(VornaBench::benchTimedWeek(cal, base));

  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  const auto paint = [&](QWidget& widget) {
    QPainter p(&image);
    widget.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  };
  const auto paintCanvas = [&] { paint(*canvas); };
  paintCanvas();  // the first paint lays out and warms the fonts
  std::printf("frames laid out: %zu\n", canvas->cachedTimedFrames().size());

  report("frame-cache-rebuild", "layout: frame-cache rebuild (frames and texts)",
         measure([&] { canvas->invalidateTimedFrames(); }, [&] { canvas->rebuildTimedFrames(); }));
  paintCanvas();
  report("canvas-paint", "paint: canvas", measure([] {}, paintCanvas));
  std::printf("boxes painted afresh so far: %d (the rest were drawn from the box cache)\n", canvas->boxRenders());
  report("canvas-paint-fresh-boxes", "paint: canvas, every box painted afresh",
         measure([&] { canvas->clearBoxCache(); }, paintCanvas));
  // The first switch to an appearance paints every box afresh in it, its texts already laid out;
  // switching back draws the boxes kept for that appearance.
  ZelCore::Appearance shown = ZelCore::Appearance::light;
  const auto switchAppearance = [&] {
    shown = shown == ZelCore::Appearance::light ? ZelCore::Appearance::dark : ZelCore::Appearance::light;
    Vorna::Theme::setAppearance(window, shown);
  };
  report("canvas-paint-theme-switch", "paint: canvas after a first theme switch", measure(
             [&] {
               switchAppearance();
               canvas->forgetBoxImages();
             },
             paintCanvas));
  paintCanvas();
  switchAppearance();
  paintCanvas();
  report("canvas-paint-theme-switch-back", "paint: canvas after a theme switch back", measure(switchAppearance, paintCanvas));
  Vorna::Theme::setAppearance(window, std::nullopt);

  // The all-day strip over the same scroll model: its packing pass, then its paint.
  auto* strip = new Vorna::AllDayStripView(cal, cal.timeZone(), Platform::Locale("en_US"), base, constants, 3650,
                                           scroll, &window);
  strip->setAllDayEvents(VornaBench::benchAllDayWeek(cal, base));
  strip->layoutRows(0, 6);
  strip->setGeometry(0, 0, width, static_cast<int>(std::ceil(strip->requiredHeight())));
  strip->show();  // a child made after its window was shown stays hidden until shown
  QCoreApplication::processEvents();
  paint(*strip);
  report("strip-pass", "layout: all-day strip pass (rows and bars)",
         measure([&] { strip->invalidateLayout(); }, [&] { strip->layoutRows(0, 6); }));
  report("strip-paint", "paint: all-day strip", measure([] {}, [&] { paint(*strip); }));

  auto* header = new Vorna::WeekHeaderView(cal, cal.timeZone(), Platform::Locale("en_US"), base, constants, 3650,
                                           scroll, &window);
  constexpr int headerHeight = 36;
  header->setGeometry(0, 0, width, headerHeight);
  header->show();
  QCoreApplication::processEvents();
  paint(*header);
  report("header-paint", "paint: day header", measure([] {}, [&] { paint(*header); }));

  // A wheel step: the scroll model moves and the canvas repaints (rebuilding when a new column
  // comes in).
  const auto wheel = [&](double dx) {
    scroll.setOrigin(scroll.origin() + QPointF(dx, 0));
    paintCanvas();
  };
  report("wheel-step-same-columns", "wheel step inside the laid-out columns",
         measure([&] { scroll.setOrigin(QPointF(0, scroll.origin().y())); paintCanvas(); }, [&] { wheel(4); }));
  report("wheel-step-new-column", "wheel step bringing a new column in",
         measure(
             [&] {
               scroll.setOrigin(QPointF(0, scroll.origin().y()));
               canvas->invalidateTimedFrames();
               paintCanvas();  // the cache holds exactly the seven columns shown
             },
             [&] { wheel(constants.dayWidth * 0.2); }));
  return 0;
}
