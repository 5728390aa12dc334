/*
 * Tests the row of day names above the week grid and the hour labels beside it, both tied to one
 * scroll model. Most checks ask the views for their computed rectangles and texts; others show
 * them and look at paints, accessible elements or snapshots. The current date and the clock are
 * separate here: setNow() changes what "now" reads, while clock->advance() fires the timers, so a
 * test of midnight has to do both, date first. Column 0 is Monday 9 June 2025, which makes
 * Wednesday the 11th column 2.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>

#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/HourSidebarView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekHeaderView.hpp"
#include "app/Tests/Planner/MacPlanner/WeekGridTestSupport.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Fonts.hpp"

namespace Vorna::Testing {
namespace {

// Counts the paints a widget receives.
class PaintCounter final : public QObject {
 public:
  // Watches the widget as an event filter, so the header under test needs no counter of its own.
  explicit PaintCounter(QWidget& w) { w.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    // Returning false passes the event on; true would swallow it and the widget would never draw.
    return false;
  }
};

// Gives the scroll model the sizes the real grid would: 3650 columns of 220, a height of 32 + 24 *
// 60 = 1472, and seven columns in view.
class WeekHeaderTest : public WeekGridTest {
 protected:
  WeekHeaderTest() {
    scroll.setContentSize({3650 * 220.0, 1472});
    scroll.setViewportSize({7 * 220.0, 600});
  }
  // The header reads the fixture's scroll model, so moving that moves the header. totalDays limits
  // which columns exist.
  std::unique_ptr<WeekHeaderView> make(std::int64_t totalDays = 3650) {
    auto header = std::make_unique<WeekHeaderView>(calendar, calendar.timeZone(), Platform::Locale("en_GB"), baseDate,
                                                   CalendarGeometryConstants{}, totalDays, scroll);
    header->resize(7 * 220, 36);
    return header;
  }
};

// Checks names, centring and the circle for a plain week, then which columns a rectangle yields at
// the edges.
TEST_F(WeekHeaderTest, ColumnsNameTheirDaysAndOnlyTodayHasTheCircle) {
  auto header = make();
  const auto columns = header->columns(QRectF(0, 0, 7 * 220, 36));
  ASSERT_EQ(columns.size(), 7U);
  EXPECT_EQ(columns[0].title, "Mon");
  EXPECT_EQ(columns[0].number, "9");
  EXPECT_EQ(columns[2].number, "11");
  for (const auto& c : columns) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(c.isToday, c.day == 2);
    EXPECT_EQ(c.circle.isEmpty(), c.day != 2);
    // Title, gap and number centred in the column together, each on the middle line.
    EXPECT_NEAR((c.titleRect.left() + c.numberRect.right()) / 2, (c.day + 0.5) * 220, 1e-9);
    EXPECT_DOUBLE_EQ(c.numberRect.left() - c.titleRect.right(), 8);
    EXPECT_DOUBLE_EQ(c.titleRect.center().y(), 18);
  }
  // The circle takes the larger side of the number plus 6, so one- and two-digit dates both fit.
  EXPECT_DOUBLE_EQ(columns[2].circle.width(), std::max(columns[2].numberRect.width(), columns[2].numberRect.height()) + 6);
  EXPECT_EQ(columns[2].circle.center(), columns[2].numberRect.center());
  EXPECT_EQ(columns[2].fullDate, "Wednesday, 11 June 2025, today");
  EXPECT_EQ(columns[3].fullDate, "Thursday, 12 June 2025");

  struct Row {
    const char* name;
    QRectF rect;
    std::vector<std::int64_t> days;
  };
  // The first rectangle runs from 217 to 664 and touches 3 pixels of column 0 and 4 of column 3,
  // both under 2 % of 220 (4.4), so only 1 and 2 remain. The other two reach beyond the existing
  // columns, which must not produce days below 0 or above 3649.
  for (const Row& row : std::vector<Row>{{"slivers under 2 % are left out", {217, 0, 447, 36}, {1, 2}},
                                         {"before column 0", {-660, 0, 880, 36}, {0}},
                                         {"past the last column", {(3650 - 1) * 220.0, 0, 660, 36}, {3649}}}) {
    SCOPED_TRACE(row.name);
    std::vector<std::int64_t> days;
    for (const auto& c : header->columns(row.rect)) days.push_back(c.day);
    EXPECT_EQ(days, row.days);
  }
  // Today beyond the columns there are: no circle anywhere.
  setNow(at(2025, 6, 20, 10));
  // The 20th is day 11, but seven columns end at day 6.
  auto shortHeader = make(7);
  for (const auto& c : shortHeader->columns(QRectF(0, 0, 7 * 220, 36))) EXPECT_FALSE(c.isToday);
}

TEST_F(WeekHeaderTest, TextsScaleWithTheFontFactor) {
  Platform::Shared factor(ZelCore::fontFactor);
  // Set before the header is made. The expected size 18 is 12 * 1.5.
  factor.set(1.5);
  auto header = make();
  const auto column = header->columns(QRectF(0, 0, 7 * 220, 36))[2];
  EXPECT_DOUBLE_EQ(column.titleRect.height(), QFontMetricsF(Platform::UI::Fonts::make(18, QFont::Medium)).height());
  EXPECT_DOUBLE_EQ(column.numberRect.height(), QFontMetricsF(Platform::UI::Fonts::make(18, QFont::Bold)).height());
  // The factor is shared state and outlives this test, so it goes back to 1 for the tests that
  // follow.
  factor.set(1.0);
}

// From 23:59 the header must stay still for 59 s and repaint on the 60th.
TEST_F(WeekHeaderTest, TheCircleMovesAtLocalMidnight) {
  setNow(at(2025, 6, 11, 23, 59));
  auto header = make();
  harness().show(*header, header->size());
  PaintCounter paints(*header);
  harness().flush();
  const int before = paints.count;
  clock->advance(std::chrono::seconds(59));
  harness().flush();
  EXPECT_EQ(paints.count, before);
  // The date changes before the last second passes, because the header reads it when its timer
  // fires.
  setNow(at(2025, 6, 12));
  clock->advance(std::chrono::seconds(1));
  for (int i = 0; i < 3; ++i) harness().flush();
  EXPECT_GT(paints.count, before);
  EXPECT_EQ(header->todayIndex(), 3);
  // And at the next one.
  const int after = paints.count;
  setNow(at(2025, 6, 13));
  // A full day on, to show that the first midnight also set up the wait for the second.
  clock->advance(std::chrono::hours(24));
  for (int i = 0; i < 3; ++i) harness().flush();
  EXPECT_GT(paints.count, after);
}

TEST_F(WeekHeaderTest, DaysAreAccessibleWithTheirFullDatesAndFollowTheScroll) {
  auto header = make();
  harness().show(*header, header->size());
  const auto today = accessibleElement(*header, "Wednesday, 11 June 2025, today");
  EXPECT_EQ(today.role, QAccessible::ColumnHeader);
  // Column 2 starts at 2 * 220 = 440; after scrolling by 220 it must report 220.
  EXPECT_EQ(today.rect, QRect(header->mapToGlobal(QPoint(440, 0)), QSize(220, 36)));
  scroll.setOrigin({220, 0});
  EXPECT_EQ(accessibleElement(*header, "Wednesday, 11 June 2025, today").rect.topLeft(), header->mapToGlobal(QPoint(220, 0)));
  EXPECT_NO_THROW(accessibleElement(*header, "Sunday, 15 June 2025"));  // scrolled into view
  // The header takes only horizontal wheel steps.
  wheel(*header, {.pixelDelta = {-20, -50}, .phase = Qt::ScrollUpdate});
  // The step of -20 across moves the origin from 220 to 240; the -50 down is ignored.
  EXPECT_EQ(scroll.origin(), QPointF(240, 0));
}

TEST_F(WeekHeaderTest, HourLabelsSitOnTheirLinesAndOnlyTheSidebarScrollsThemVertically) {
  HourSidebarView sidebar(calendar, calendar.timeZone(), Platform::Locale("en_GB"), CalendarGeometryConstants{}, scroll);
  sidebar.resize(56, 600);
  // Each label is 12 high and centred on its line: 32 + 9 * 60 = 572, less 6, is 566. With no band
  // and 50 per hour, label 2 starts at 100 - 6 = 94.
  EXPECT_EQ(sidebar.labelRect(9), QRectF(0, 566, 50, 12));
  EXPECT_EQ(sidebar.labelRect(0), QRectF(0, 26, 50, 12));
  EXPECT_EQ(sidebar.formatter().string(at(2025, 6, 11, 9)), "09");
  sidebar.setConstants({.allDayHeight = 0, .hourRowHeight = 50});
  EXPECT_EQ(sidebar.labelRect(2), QRectF(0, 94, 50, 12));
  harness().show(sidebar, sidebar.size());
  EXPECT_TRUE(accessibleTree(sidebar).empty() || accessibleTree(sidebar)[0].state.invisible);
  wheel(sidebar, {.pixelDelta = {-20, -50}, .phase = Qt::ScrollUpdate});
  // The mirror of the header: only the vertical part of the same wheel step counts.
  EXPECT_EQ(scroll.origin(), QPointF(0, 50));
}

TEST_F(WeekHeaderTest, SnapshotsOfTheHeaderWithTodayAndTheSidebar) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const char* suffix = appearance == ZelCore::Appearance::dark ? "dark" : "light";
    auto header = make();
    Backdrop headerShot(*header, appearance);
    harness().show(headerShot, headerShot.size());
    const QString path = harness().snapshot(headerShot, std::string("week-header-") + suffix);
    EXPECT_TRUE(path.isEmpty() || QFile::exists(path));
    // Must happen before the scope ends: the backdrop deletes its child, and the unique_ptr would
    // delete it a second time.
    static_cast<void>(header.release());  // the backdrop owns it now
    auto sidebar = std::make_unique<HourSidebarView>(calendar, calendar.timeZone(), Platform::Locale("en_US"),
                                                     CalendarGeometryConstants{}, scroll);
    sidebar->resize(56, 700);
    // Here ownership passes to the backdrop at once, as the sidebar is not needed by name
    // afterwards.
    Backdrop sidebarShot(*sidebar.release(), appearance);
    harness().show(sidebarShot, sidebarShot.size());
    harness().snapshot(sidebarShot, std::string("hour-sidebar-") + suffix);
  }
}

}  // namespace
}  // namespace Vorna::Testing
