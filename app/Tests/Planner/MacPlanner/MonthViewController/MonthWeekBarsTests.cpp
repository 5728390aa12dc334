/*
 * Checks how MonthWeekBars::build turns the all-day lines listed under a week's days into bar
 * pieces, one list per day column. Each test fills the summaries through add, builds the week and
 * compares the result, mostly as short strings. Columns 0 to 6 count from Sunday 9 March 2025 in
 * Berlin.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekBars.hpp"
#include "app/Tests/Planner/MacPlanner/MonthViewController/MonthTestSupport.hpp"

using namespace Vorna;
using namespace Vorna::MonthTesting;

namespace {

class MonthWeekBarsTest : public ::testing::Test {
 protected:
  Platform::Date day(int column) const { return wallTime(calendar, 2025, 3, 9 + column); }  // Sunday 9 March on

  // An all-day item from column `from` to `to` (exclusive, may lie outside the week) listed on
  // each of the week's days it covers.
  void add(int id, const std::string& title, int from, int to, const std::string& hex = "#112233") {
    for (int c = std::max(from, 0); c < std::min(to, 7); ++c) {
      MonthEventLine line;
      line.id = Testing::idNumber(id);
      line.externalEventID = "e" + std::to_string(id);
      line.title = title;
      line.isAllDay = true;
      line.colorHex = c == std::max(from, 0) ? hex : "#FFFFFF";  // later days disagree: the first wins
      line.dayStart = day(c);
      // The span is stored unclipped although the loop stays within columns 0 to 6: from -3 to 10
      // gives seven lines, each saying 6 March to 19 March.
      line.allDayTrueStart = wallTime(calendar, 2025, 3, 9 + from);
      line.allDayTrueEndExclusive = wallTime(calendar, 2025, 3, 9 + to);
      summaries[c].allDay.push_back(line);
    }
  }
  MonthWeekBars build() const {
    std::array<const MonthDaySummary*, 7> days{};
    // Map nodes stay put, so the pointers hold during the call; a column without an entry stays
    // null.
    for (const auto& [c, summary] : summaries) days.at(static_cast<std::size_t>(c)) = &summary;
    return MonthWeekBars::build(day(0), days, calendar);
  }
  // "title row r [LT R]" per piece: L and R the connections, T the title shown.
  static std::vector<std::string> pieces(const std::vector<MonthAllDayRenderLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
      out.push_back(fmt::format("{} row {} [{}{}{}]", l.title, l.rowIndex, l.connectsLeft ? "L" : "-",
                                l.showTitle ? "T" : "-", l.connectsRight ? "R" : "-"));
    }
    return out;
  }

  Platform::Calendar calendar = calendarIn("Europe/Berlin");
  std::map<int, MonthDaySummary> summaries;
};

using Pieces = std::vector<std::string>;

TEST_F(MonthWeekBarsTest, CutsEachBarIntoDayPiecesOnOneRow) {
  // Long takes row 0 all week, Trip row 1 from column 2, and Fair finds both taken on column 3 and
  // gets row 2.
  add(1, "Trip", 2, 5, "#AA0000");
  add(2, "Long", -3, 10);
  add(3, "Fair", 3, 4);
  const MonthWeekBars bars = build();
  // Long began before the week, yet its first piece here still shows the title.
  EXPECT_EQ(pieces(bars.day(0)), (Pieces{"Long row 0 [LTR]"}));
  EXPECT_EQ(pieces(bars.day(1)), (Pieces{"Long row 0 [L-R]"}));
  EXPECT_EQ(pieces(bars.day(2)), (Pieces{"Long row 0 [L-R]", "Trip row 1 [-TR]"}));
  EXPECT_EQ(pieces(bars.day(3)), (Pieces{"Long row 0 [L-R]", "Trip row 1 [L-R]", "Fair row 2 [-T-]"}));
  EXPECT_EQ(pieces(bars.day(4)), (Pieces{"Long row 0 [L-R]", "Trip row 1 [L--]"}));
  EXPECT_EQ(pieces(bars.day(6)), (Pieces{"Long row 0 [L-R]"}));
  // The earliest day's line speaks for the item.
  EXPECT_EQ(bars.day(3)[1].colorHex, "#AA0000");
  EXPECT_EQ(bars.day(3)[1].externalEventID, "e1");
}

TEST_F(MonthWeekBarsTest, LinesWithoutTheirWholeSpanMakeNoBar) {
  add(1, "Trip", 2, 4);
  // Each of Trip's two lines keeps one end of the span, and the halves are not joined into a bar.
  for (auto& line : summaries[2].allDay) line.allDayTrueEndExclusive.reset();
  for (auto& line : summaries[3].allDay) line.allDayTrueStart.reset();
  EXPECT_EQ(build(), MonthWeekBars{});
  summaries.clear();
  EXPECT_EQ(build(), MonthWeekBars{});
}

}  // namespace
