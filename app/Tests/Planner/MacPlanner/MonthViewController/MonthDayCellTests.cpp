/*
 * Checks single day cells of the month grid: which rows fit, where rows, footer, label and today's
 * pill lie, what the texts say and what a click reports. The later tests turn to drawing. A cell
 * keeps its image and its shaped texts between paints, so its pixels are compared with those of a
 * cell that never drew before, and renders() tells whether an image was made again. The last test
 * paints one cell in a window and expects its visible neighbours to be rendered along with it.
 * Cells are sized and configured before anything is read from them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCell.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCellFonts.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/MacPlanner/MonthViewController/MonthTestSupport.hpp"

using namespace Vorna;
using namespace Vorna::MonthTesting;
using Vorna::Testing::harness;

namespace {

const Platform::Locale english("en_US");

// Without `own` the line gets no external id, and a click on such a line counts as a click on the
// day.
MonthCellEventViewModel timedRow(int id, std::string title, std::int64_t row, std::optional<Platform::Date> start = {},
                                 bool own = true) {
  MonthCellEventViewModel l;
  l.id = Testing::idNumber(id);
  if (own) l.externalEventID = "e" + std::to_string(id);
  l.title = std::move(title);
  l.start = start;
  l.displayRow = row;
  l.colorHex = "#3366FF";
  return l;
}

// A piece that continues from the cell on its left writes no title, so a `title` passed together
// with `left` is dropped.
MonthCellEventViewModel barRow(int id, std::string title, std::int64_t row, bool left, bool right) {
  MonthCellEventViewModel l = timedRow(id, std::move(title), row);
  l.isAllDay = true;
  l.allDayShowsTitle = !left;
  if (left) l.title.clear();
  l.allDayConnectsLeft = left;
  l.allDayConnectsRight = right;
  l.colorHex = "#E0457B";
  return l;
}

class MonthDayCellTest : public ::testing::Test {
 protected:
  // Replaces the cell held by the fixture. A reference from an earlier call is dangling once this
  // is called again, so a test finishes with one cell before it asks for the next.
  MonthDayCell& cell(double height, double width = 140) {
    cell_ = std::make_unique<MonthDayCell>();
    cell_->resize(static_cast<int>(width), static_cast<int>(height));
    return *cell_;
  }
  // 12 March 2025 in Berlin, a Wednesday. `dropped` is the number of lines left out before the
  // model reached the cell, which the cell adds to those it hides itself.
  MonthCellViewModel day(std::vector<MonthCellEventViewModel> lines, std::int64_t dropped = 0) const {
    MonthCellViewModel m;
    m.dayStart = wallTime(berlin, 2025, 3, 12);
    m.dayNumberText = "12";
    m.lines = std::move(lines);
    m.droppedLineCount = dropped;
    return m;
  }
  std::vector<double> rowTops(const MonthDayCell& c) const {
    std::vector<double> tops;
    for (std::size_t i = 0; i < c.activeLines().size(); ++i) tops.push_back(c.rowFrame(i).top());
    return tops;
  }

  // A week row of the busy month: bars across days and week ends, a selected day and event, today,
  // declined, unanswered, overlay and task rows, a birthday and a day with more than fits.
  std::vector<MonthCellViewModel> busyWeek() const {
    const auto at = [&](int d, int h, int m = 0) { return wallTime(berlin, 2025, 3, d, h, m); };
    auto declinedRow = timedRow(20, "Planning", 1, at(11, 14));
    declinedRow.selfResponseStatus = ZelCore::ResponseStatus::declined;
    auto awaiting = barRow(21, "Offsite", 0, false, false);
    awaiting.selfResponseStatus = ZelCore::ResponseStatus::needsAction;
    auto overlay = timedRow(22, "Ana busy", 2, at(13, 10), false);
    overlay.isReferenceOverlay = true;
    overlay.colorHex = "#00AA55";
    auto selected = timedRow(23, "Review", 1, at(12, 11));
    selected.isSelected = true;
    auto birthday = barRow(24, "Ada's birthday", 0, false, false);
    birthday.colorHex = "#F5A623";
    auto task = timedRow(25, "File taxes", 3, at(14, 17), false);
    task.colorHex = "#7B61FF";
    std::vector<MonthCellViewModel> week;
    // Column c is day 9 + c of March 2025. The 9th is a Sunday and the 15th a Saturday, so the
    // weekend sits at both ends of the row.
    for (int c = 0; c < 7; ++c) {
      MonthCellViewModel m;
      m.dayStart = wallTime(berlin, 2025, 3, 9 + c);
      m.dayNumberText = std::to_string(9 + c);
      m.isWeekend = c == 0 || c == 6;
      week.push_back(m);
    }
    // The trip covers the 10th to the 12th as three pieces with the same id: one open to the right
    // with the title, one open on both sides, and one closed on the right.
    week[1].lines = {barRow(1, "Trip to Lisbon", 0, false, true), timedRow(2, "Standup", 1, at(10, 9, 30))};
    week[2].lines = {barRow(1, "", 0, true, true), declinedRow, timedRow(3, "Lunch", 2, at(11, 12))};
    week[3].lines = {barRow(1, "", 0, true, false), selected};
    week[3].isSelected = true;
    week[4].lines = {awaiting, timedRow(4, "1:1", 1, at(13, 9)), overlay};
    week[4].isToday = true;
    for (int i = 0; i < 9; ++i) week[5].lines.push_back(timedRow(30 + i, "Call " + std::to_string(i), i, at(14, 8 + i)));
    // The task makes ten lines with the nine calls, more than the eight rows a cell shows at most,
    // so this day overflows at any height.
    week[5].lines.insert(week[5].lines.begin() + 3, task);
    // The insertion pushed the later calls back, so the rows are numbered again; otherwise the
    // task and "Call 3" would both claim row 3.
    for (std::size_t i = 0; i < week[5].lines.size(); ++i) week[5].lines[i].displayRow = static_cast<std::int64_t>(i);
    week[6].lines = {birthday, barRow(5, "Weekend away", 1, false, true)};
    week[0].lines = {barRow(6, "", 0, true, false)};
    // Only the flag makes this day look like one of another month; its date stays 9 March.
    week[0].isInDisplayedMonth = false;
    return week;
  }

  Platform::Calendar berlin = calendarIn("Europe/Berlin");
  std::unique_ptr<MonthDayCell> cell_;
};

TEST_F(MonthDayCellTest, FitsRowsOfEighteenPointsOnATwentyTwoPointPitch) {
  struct Row {
    double height;
    int capacity;
  };
  // Rows begin at 33 and 6 points stay free below, so n rows need 22n - 4 of the height less 39.
  // That makes the capacity (height - 39 + 4) / 22, rounded down: 127 gives 92 / 22, so 4, and 82
  // gives 47 / 22, so 2. At height 39 nothing is left for a row.
  for (const Row& row : std::vector<Row>{{60, 1}, {39, 0}, {20, 0}, {82, 2}, {127, 4}, {600, 25}}) {
    EXPECT_EQ(MonthDayCell::rowCapacity(row.height), row.capacity) << row.height;
  }
}

TEST_F(MonthDayCellTest, ShowsTheRowsThatFitAndAlwaysCountsTheHiddenOnes) {
  // A tall cell shows eight rows at most; the two others are counted under row 7.
  std::vector<MonthCellEventViewModel> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(timedRow(i, "Item", i));
  MonthDayCell& tall = cell(300);
  tall.configure(day(ten, 3), english, berlin.timeZone());
  // A height of 300 has room for 265 / 22, so 12 rows. It is the limit of eight that hides the
  // last two lines here, not the space.
  EXPECT_EQ(tall.activeLines().size(), 8U);
  EXPECT_EQ(tall.overflowText(), "+5 more") << "the lines the model dropped count as hidden too";
  EXPECT_EQ(tall.rowFrame(0), QRectF(0, 33, 140, 18));
  // The eighth row ends at 33 + 22 * 8 - 4 = 205 and the footer starts 12 points lower, at 217. It
  // keeps 8 points free at either side, which leaves 140 - 16 = 124.
  EXPECT_EQ(tall.footerFrame(), QRectF(8, 33 + 22 * 8 - 4 + 12, 124, 12));

  // Rows 0 and 2 leave row 1 empty.
  MonthDayCell& gap = cell(127);
  gap.configure(day({timedRow(1, "A", 0), timedRow(2, "B", 2)}), english, berlin.timeZone());
  // Lines are placed by their display row and not by their position in the list: row 2 lies at 33
  // + 2 * 22 = 77 although it is the second line.
  EXPECT_EQ(rowTops(gap), (std::vector<double>{33, 77}));
  EXPECT_FALSE(gap.showsOverflow());

  // Capacity 3 with rows 0 to 3: no 14 points remain under row 2, so row 2 gives its place to the
  // footer, which counts both hidden lines.
  MonthDayCell& three = cell(101);
  // Three rows end at 33 + 66 - 4 = 95, which is also 101 - 6, the end of the area for rows, so
  // nothing remains below them for a footer.
  three.configure(day({timedRow(1, "A", 0), timedRow(2, "B", 1), timedRow(3, "C", 2), timedRow(4, "D", 3)}), english,
                  berlin.timeZone());
  EXPECT_EQ(three.activeLines().size(), 2U);
  EXPECT_EQ(three.overflowText(), "+2 more");
  // Row 1 ends at 73, so 12 points below it would be 85, and a footer 12 high would end at 97,
  // past the limit of 95. It is moved up to 83.
  EXPECT_EQ(three.footerFrame().top(), 101 - 6 - 12) << "12 points under row 1, kept inside the rows' area";

  // One hidden line and no row shown: the footer sits at the top of the rows.
  MonthDayCell& small = cell(60);
  // The capacity is 1, but the line asks for row 1, the second place. It is hidden and does not
  // move up into the free row 0.
  small.configure(day({timedRow(1, "A", 1)}), english, berlin.timeZone());
  EXPECT_TRUE(small.activeLines().empty());
  EXPECT_EQ(small.overflowText(), "+1 more");
  EXPECT_EQ(small.footerFrame().top(), 33);
  // Too small for even the footer: nothing shows.
  MonthDayCell& tiny = cell(39);
  tiny.configure(day({timedRow(1, "A", 0)}), english, berlin.timeZone());
  EXPECT_TRUE(tiny.activeLines().empty());
  EXPECT_FALSE(tiny.showsOverflow());
}

TEST_F(MonthDayCellTest, TodaysPillBarEndsAndTimes) {
  MonthCellViewModel first = day({barRow(1, "Trip", 0, false, true), barRow(2, "", 1, true, false),
                                  timedRow(3, "Standup", 2, wallTime(berlin, 2025, 3, 1, 9, 30))});
  first.dayStart = wallTime(berlin, 2025, 3, 1);
  first.dayNumberText = "Mar 1";
  first.isToday = true;
  MonthDayCell& c = cell(127);
  c.configure(first, english, berlin.timeZone());
  // Today's text is split: the number goes into the pill and the month's name stays in the label.
  // For a plain "12" nothing is left over, so the label further down is empty.
  EXPECT_EQ(c.todayText(), "1");
  EXPECT_EQ(c.dayLabelText(), "Mar");
  EXPECT_LT(c.dayLabelFrame().right(), c.pillFrame().left()) << "the month's name sits left of the pill";
  EXPECT_EQ(c.pillFrame().right(), 140 - 8);
  EXPECT_EQ(c.rowFrame(0), QRectF(3, 33, 137, 18)) << "a closed left end keeps 3 points in";
  // The mirror of the row above: the open left end reaches the cell's edge at 0 and the closed
  // right end stops 3 points short of 140.
  EXPECT_EQ(c.rowFrame(1), QRectF(0, 55, 137, 18));
  EXPECT_EQ(c.rowFrame(2), QRectF(0, 77, 140, 18));
  EXPECT_EQ(c.timeText(2), "09:30");
  EXPECT_EQ(c.accessibleName(), "Saturday, 1 March 2025, today");

  MonthCellViewModel plain = day({});
  plain.isToday = true;
  c.configure(plain, english, berlin.timeZone());
  EXPECT_EQ(c.todayText(), "12");
  EXPECT_TRUE(c.dayLabelText().isEmpty());
  EXPECT_TRUE(c.dayLabelFrame().isEmpty());
}

// A cell keeps its labels' advances while their texts stay: shown one day after another, its
// label and pill frames are those of a fresh cell showing the same day.
TEST_F(MonthDayCellTest, KeptLabelAdvancesLayOutAsAFreshCell) {
  struct Shown {
    const char* number;
    bool today;
  };
  // The order changes the text and the today flag both together and apart. "12" becomes today with
  // its text unchanged, and "1" is followed by "Mar 1", where the pill's text stays and a label
  // appears. A width kept for the wrong text would show in one of these steps.
  const Shown days[] = {{"12", false}, {"Mar 1", true}, {"31", false}, {"Mar 1", false}, {"1", true},
                        {"Mar 1", true}, {"12", false}, {"12", true},  {"Apr 30", true}};
  MonthDayCell& reused = cell(127);
  for (const auto& shown : days) {
    SCOPED_TRACE(std::string(shown.number) + (shown.today ? " today" : ""));
    MonthCellViewModel model = day({timedRow(1, "Standup", 0)});
    model.dayNumberText = shown.number;
    model.isToday = shown.today;
    reused.configure(model, english, berlin.timeZone());
    MonthDayCell fresh;
    fresh.resize(reused.size());
    fresh.configure(model, english, berlin.timeZone());
    EXPECT_EQ(reused.dayLabelFrame(), fresh.dayLabelFrame());
    EXPECT_EQ(reused.pillFrame(), fresh.pillFrame());
  }
}

// A cell takes again the times and day name it formatted before: each must still be its own line's
// in the cell's present zone and locale, after a line moves, a zone or locale changes, or the cell
// shows another day.
TEST_F(MonthDayCellTest, KeptTimesAndDayNameFollowTheLinesTheZoneAndTheLocale) {
  const auto at = [&](int d, int h, int m = 0) { return wallTime(berlin, 2025, 3, d, h, m); };
  const auto london = *Platform::TimeZone::fromIdentifier("Europe/London");
  const Platform::Calendar inLondon(london, english);
  const Platform::Locale german("de_DE");
  MonthDayCell& c = cell(127);
  // Configures the same cell again and returns what it now says. Both times are read by index, so
  // each call passes two lines that fit.
  const auto show = [&](std::vector<MonthCellEventViewModel> lines, const Platform::Locale& locale,
                        const Platform::TimeZone& zone, Platform::Date dayStart) {
    MonthCellViewModel m = day(std::move(lines));
    m.dayStart = dayStart;
    c.configure(m, locale, zone);
    return std::vector<QString>{c.timeText(0), c.timeText(1), c.accessibleName()};
  };
  using Shown = std::vector<QString>;
  EXPECT_EQ(show({timedRow(1, "Standup", 0, at(12, 9, 30)), timedRow(2, "Lunch", 1, at(12, 12))}, english,
                 berlin.timeZone(), at(12, 0)),
            (Shown{"09:30", "12:00", "Wednesday, 12 March 2025"}));
  EXPECT_EQ(show({timedRow(1, "Standup moved", 0, at(12, 12)), timedRow(2, "Lunch", 1, at(12, 9, 30))}, english,
                 berlin.timeZone(), at(12, 0)),
            (Shown{"12:00", "09:30", "Wednesday, 12 March 2025"}))
      << "the two times trade lines";
  // In March before the clocks change, London is one hour behind Berlin, so 09:30 becomes 08:30.
  // The day start is London's own midnight: Berlin's would be 23:00 on the 11th there, and the day
  // name would be a day off.
  EXPECT_EQ(show({timedRow(1, "Standup", 0, at(12, 9, 30)), timedRow(2, "Lunch", 1, at(12, 12, 15))}, english, london,
                 wallTime(inLondon, 2025, 3, 12)),
            (Shown{"08:30", "11:15", "Wednesday, 12 March 2025"}))
      << "another zone formats every time again";
  // The second line is now a bar without a start, so the time kept from the earlier "Lunch" has to
  // give way to an empty text.
  EXPECT_EQ(show({timedRow(1, "Standup", 0, at(13, 9, 30)), barRow(2, "Trip", 1, false, false)}, german, london,
                 wallTime(inLondon, 2025, 3, 13)),
            (Shown{"08:30", "", "Donnerstag, 13 M\u00e4rz 2025"}))
      << "another locale and day";
}

TEST_F(MonthDayCellTest, ClicksSelectTheUsersEventsAndTheDayButNotTasks) {
  MonthDayCell& c = cell(127);
  c.configure(day({timedRow(1, "Standup", 0), timedRow(2, "Task", 1, std::nullopt, false)}), english, berlin.timeZone());
  std::vector<std::string> calls;
  c.onEventTap = [&](Platform::Date, const MonthCellEventViewModel& line) { calls.push_back("event " + line.title); };
  c.onDayClick = [&](Platform::Date d) { calls.push_back(d == wallTime(berlin, 2025, 3, 12) ? "day 12" : "day ?"); };
  auto clickAt = [&](QPointF p) {
    // A press alone is sent, with no release after it, so the cell has to report at the press.
    QMouseEvent press(QEvent::MouseButtonPress, p, c.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&c, &press);
  };
  // The three points are the middle of row 0, the middle of row 1, and the empty space below the
  // rows, which end at 73. The task in row 1 has no external id, so its click goes to the day.
  clickAt({50, 33 + 9});
  clickAt({50, 55 + 9});
  clickAt({50, 110});
  EXPECT_EQ(calls, (std::vector<std::string>{"event Standup", "day 12", "day 12"}));
  c.prepareForReuse();
  clickAt({50, 33 + 9});
  EXPECT_EQ(calls.size(), 3U) << "a reused cell reports nothing until configured again";
}

// A week row of the busy month, light and dark, at cell heights of capacity 1 and 4.
TEST_F(MonthDayCellTest, Screenshots) {
  const std::vector<MonthCellViewModel> week = busyWeek();

  for (const double height : {60.0, 127.0}) {
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      QWidget window;
      Theme::setAppearance(window, appearance);
      window.setAutoFillBackground(true);
      QPalette palette = window.palette();
      palette.setColor(QPalette::Window, DesignNSColor::background(appearance));
      window.setPalette(palette);
      std::vector<MonthDayCell*> cells;
      for (int c = 0; c < 7; ++c) {
        // The window is the parent and deletes its cells at the end of the pass; the vector just
        // points at them.
        auto* cellView = new MonthDayCell(&window);
        cellView->setGeometry(8 + c * 140, 12, 140, static_cast<int>(height));
        cellView->configure(week[static_cast<std::size_t>(c)], english, berlin.timeZone());
        cellView->show();  // a collection view shows the cells it places
        cells.push_back(cellView);
      }
      harness().show(window, QSize(16 + 7 * 140, static_cast<int>(height) + 24));
      const std::string name = fmt::format("month-week-row-capacity-{}-{}", MonthDayCell::rowCapacity(height),
                                           appearance == ZelCore::Appearance::dark ? "dark" : "light");
      const QString path = harness().snapshot(window, name);
      // An empty path is accepted as no picture written; a path that is given must lead to a file.
      if (!path.isEmpty()) EXPECT_TRUE(QFile::exists(path));
      // Column 5 holds ten lines, more than capacity 1 or 4 can show, so the footer appears at
      // both heights.
      EXPECT_TRUE(cells[5]->showsOverflow());
    }
  }
}

}  // namespace

TEST_F(MonthDayCellTest, RendersItsImageOnceForAModelASizeAndALook) {
  MonthDayCell& c = cell(127);
  const auto model = day({timedRow(1, "Standup", 0, wallTime(berlin, 2025, 3, 12, 9))});
  c.configure(model, english, berlin.timeZone());
  (void)c.grab();
  (void)c.grab();
  // grab() paints the cell each time, while renders() counts the images made, so two paints and
  // one render mean that the second paint reused the image.
  EXPECT_EQ(c.renders(), 1) << "a repaint draws the image";
  c.configure(model, english, berlin.timeZone());
  (void)c.grab();
  EXPECT_EQ(c.renders(), 1) << "an equal model keeps it";
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  for (const Change& change : std::vector<Change>{
           {"another model", [&] { c.configure(day({timedRow(1, "Retro", 0)}), english, berlin.timeZone()); }},
           {"another size", [&] { c.resize(140, 150); }},
           {"another appearance", [&] { Theme::setAppearance(c, ZelCore::Appearance::dark); }},
       }) {
    // The changes pile up on one cell, so each is measured against the count just before it.
    const int before = c.renders();
    change.apply();
    (void)c.grab();
    EXPECT_EQ(c.renders(), before + 1) << change.what;
  }
}

// A cell keeps its texts shaped and draws the ones that stay from them: after another look, another
// width and a model that shares some lines, it shows the pixels of a cell that shaped them anew.
TEST_F(MonthDayCellTest, DrawsItsKeptTextsToThePixelsOfANewCell) {
  const auto at = [&](int h, int m = 0) { return wallTime(berlin, 2025, 3, 12, h, m); };
  std::vector<MonthCellViewModel> models = busyWeek();
  // The added day gathers texts that are hard to lay out: a long struck title that has to be
  // elided, an empty one, a Hebrew one that runs right to left, and a Japanese one in a bar.
  auto struck = timedRow(34, "Quarterly planning review with the whole product team", 2, at(13));
  struck.selfResponseStatus = ZelCore::ResponseStatus::declined;
  models.push_back(day({timedRow(30, "Standup", 0, at(9, 30)), timedRow(31, "", 1, at(11)), struck,
                        timedRow(32, "\u05e2\u05d3\u05db\u05d5\u05df \u05e9\u05d1\u05d5\u05e2\u05d9", 3, at(15)),
                        barRow(33, "\u9031\u6b21\u30df\u30fc\u30c6\u30a3\u30f3\u30b0", 4, false, true)},
                       2));
  const auto image = [](MonthDayCell& c) { return c.grab().toImage(); };
  // The pixels of a cell that never drew before.
  const auto fresh = [&](const MonthCellViewModel& model, ZelCore::Appearance appearance, int width) {
    MonthDayCell c;
    c.resize(width, 127);
    Theme::setAppearance(c, appearance);
    c.configure(model, english, berlin.timeZone());
    return image(c);
  };
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const auto other = appearance == ZelCore::Appearance::light ? ZelCore::Appearance::dark : ZelCore::Appearance::light;
    for (std::size_t i = 0; i < models.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "day " << i << (appearance == ZelCore::Appearance::dark ? ", dark" : ", light"));
      // The first line is erased below, which needs a line to be there.
      ASSERT_FALSE(models[i].lines.empty());
      MonthCellViewModel shared = models[i];
      shared.lines.erase(shared.lines.begin());  // the others move up a row
      // The rows close up after the erased line, and the floor of 0 keeps a line from getting a
      // negative row.
      for (auto& l : shared.lines) l.displayRow = std::max<std::int64_t>(l.displayRow - 1, 0);
      MonthDayCell kept;
      kept.resize(140, 127);
      // The kept cell first draws in the opposite look. Its texts are therefore shaped before the
      // look under test is set, and colours left over from that first image would show in the
      // comparison.
      Theme::setAppearance(kept, other);
      kept.configure(models[i], english, berlin.timeZone());
      (void)image(kept);
      Theme::setAppearance(kept, appearance);
      EXPECT_TRUE(image(kept) == fresh(models[i], appearance, 140)) << "another look";
      kept.resize(96, 127);  // the titles elided shorter
      EXPECT_TRUE(image(kept) == fresh(models[i], appearance, 96)) << "another width";
      kept.resize(140, 127);
      // The width goes back to 140 and the model changes before the next paint, so the two changes
      // cost a single render.
      kept.configure(shared, english, berlin.timeZone());
      EXPECT_TRUE(image(kept) == fresh(shared, appearance, 140)) << "lines moved";
      kept.configure(models[i], english, berlin.timeZone());
      EXPECT_TRUE(image(kept) == fresh(models[i], appearance, 140)) << "lines back";
      // The five are the opposite look, the look under test, the width of 96, the model with fewer
      // lines, and the first model again.
      EXPECT_EQ(kept.renders(), 5) << "each look, size and model rendered";
    }
  }
}

// A busy month of five rows and a sixth below the window, light and dark: the first cell to paint
// renders every cell its parent shows that has no image, on the pool, to the very pixels each
// renders alone on this thread; the row out of sight waits until it is shown.
TEST_F(MonthDayCellTest, RendersTheShownCellsTogetherToThePixelsOfEachAlone) {
  const MonthDayCellFonts& shared = MonthDayCellFonts::shared();
  const MonthDayCellFonts own = shared.unshared();
  // Equal fonts with equal resolve masks keep the pixels the same whichever thread draws them. A
  // plain copy would still share its data, and with it the font engine, between threads.
  for (const auto& [mine, theirs] : {std::pair{&own.day, &shared.day}, {&own.row, &shared.row}, {&own.struckRow, &shared.struckRow}}) {
    EXPECT_FALSE(mine->isCopyOf(*theirs)) << "a thread's fonts load engines of their own";
    EXPECT_EQ(*mine, *theirs);
    EXPECT_EQ(mine->resolveMask(), theirs->resolveMask());
  }

  std::vector<MonthCellViewModel> month;
  for (int row = 0; row < 6; ++row) {
    for (MonthCellViewModel m : busyWeek()) {
      // All six rows repeat the same week, so today and the selection are kept in row 1 alone, and
      // rows 4 and 5 are marked as days of another month.
      m.isToday = m.isToday && row == 1;
      m.isSelected = m.isSelected && row == 1;
      if (row >= 4) m.isInDisplayedMonth = false;
      month.push_back(std::move(m));
    }
  }
  month[4 * 7 + 2].dayNumberText = "Apr 1";
  // A second today, written with its month, so that a label and a pill also appear together in one
  // of the cells compared below.
  month[2 * 7 + 4].isToday = true;
  month[2 * 7 + 4].dayNumberText = "Mar 13";
  constexpr int w = 140;
  constexpr int h = 127;
  // The window is five rows high, so cells 0 to 34 are in sight and cells 35 to 41 lie below its
  // lower edge, although show() was called on them too.
  constexpr std::size_t shown = 5 * 7;
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    SCOPED_TRACE(appearance == ZelCore::Appearance::dark ? "dark" : "light");
    QWidget window;
    Theme::setAppearance(window, appearance);
    std::vector<MonthDayCell*> cells;
    for (std::size_t i = 0; i < month.size(); ++i) {
      auto* c = new MonthDayCell(&window);
      c->setGeometry(static_cast<int>(i % 7) * w, static_cast<int>(i / 7) * h, w, h);
      c->configure(month[i], english, berlin.timeZone());
      c->show();
      cells.push_back(c);
    }
    harness().show(window, QSize(7 * w, 5 * h));
    // Every cell changes, as at a theme switch or a resize; one cell paints.
    for (auto* c : cells) c->prepareForReuse();
    // The models are equal to those shown before, and an equal model keeps its image. It takes the
    // reuse step above to make these cells need a new one.
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i]->configure(month[i], english, berlin.timeZone());
    std::vector<int> before;
    // Showing the window may already have rendered cells, so what counts is the growth from here.
    for (auto* c : cells) before.push_back(c->renders());
    (void)cells[3]->grab();
    // A single cell was grabbed, yet the count must go up by one for the 35 cells in sight and
    // stay as it was for the row below the window.
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(cells[i]->renders(), before[i] + (i < shown ? 1 : 0)) << "cell " << i;
    }
    // The cells rendered together are compared one by one with a cell of the same size, look and
    // model that had no visible neighbours to render with.
    for (std::size_t i = 0; i < shown; ++i) {
      QWidget hidden;  // a parent never shown: the cell renders alone
      Theme::setAppearance(hidden, appearance);
      auto* alone = new MonthDayCell(&hidden);
      alone->resize(w, h);
      alone->configure(month[i], english, berlin.timeZone());
      const QImage expected = alone->grab().toImage();
      ASSERT_EQ(alone->renders(), 1);
      // Read before the grab, so that a render caused by the comparison itself would be noticed.
      const int rendered = cells[i]->renders();
      EXPECT_TRUE(cells[i]->grab().toImage() == expected) << "cell " << i;
      EXPECT_EQ(cells[i]->renders(), rendered) << "drawn from its image";
    }
  }
}
