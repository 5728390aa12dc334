/*
 * Checks how one month cell's lines are put together from all-day bars and timed events: the bars
 * come out on the rows they were given and the day's other items fill the rows left free. It also
 * checks which lines are marked as selected by their external id, and how many lines are kept when
 * there are more than a cell has use for. The helpers build both inputs and turn a result into
 * short texts, so that a whole cell is compared at once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCellLines.hpp"
#include "app/Tests/Planner/MacPlanner/MonthViewController/MonthTestSupport.hpp"

using namespace Vorna;

namespace {

MonthAllDayRenderLine bar(int id, std::int64_t row, bool left, bool right) {
  MonthAllDayRenderLine b;
  b.id = Testing::idNumber(id);
  b.externalEventID = "e" + std::to_string(id);
  b.title = "Bar " + std::to_string(id);
  b.colorHex = "#AA0000";
  b.showTitle = true;
  b.connectsLeft = left;
  b.connectsRight = right;
  b.rowIndex = row;
  return b;
}

// The offset of 100 keeps these ids apart from those of the bars. Without `own` the line has no
// external id, so a selection has nothing to match.
MonthEventLine timedLine(int id, bool own = true) {
  MonthEventLine l;
  l.id = Testing::idNumber(100 + id);
  if (own) l.externalEventID = "t" + std::to_string(id);
  l.title = "Timed " + std::to_string(id);
  l.start = Platform::Date(id * 60.0);
  return l;
}

// "row: title" per line, with "*" for a selected one and "|" marks for the connections.
std::vector<std::string> rows(const MonthCellLines& cell) {
  std::vector<std::string> out;
  for (const auto& l : cell.lines) {
    out.push_back(fmt::format("{}: {}{}{}{}", l.displayRow, l.allDayConnectsLeft ? "|" : "", l.title,
                              l.allDayConnectsRight ? "|" : "", l.isSelected ? "*" : ""));
  }
  return out;
}

TEST(MonthCellLines, BarsKeepTheirRowsAndTheDaysOwnItemsFillTheRest) {
  // A bar on row 2 continuing right, one on row 0 continuing both ways whose title another cell
  // writes, and a one-day item (packed on row 1, but free to move).
  const std::vector<MonthAllDayRenderLine> bars{bar(1, 0, true, true), bar(2, 1, false, false), bar(3, 2, false, true)};
  const std::vector<MonthEventLine> timed{timedLine(1), timedLine(2, false)};
  // The flags run parallel to `bars` and say whether this cell writes each title. The first is
  // false, so that bar comes out as "||" with nothing between its marks. Capacity 4 does not cut
  // the five lines.
  const auto cell = MonthCellLines::make(bars, {false, true, true}, timed, {"t1", "e3"}, 4);
  EXPECT_EQ(rows(cell), (std::vector<std::string>{"0: ||", "1: Bar 2", "2: Bar 3|*", "3: Timed 1*", "4: Timed 2"}));
  EXPECT_EQ(cell.droppedCount, 0);
  EXPECT_TRUE(cell.lines[0].isAllDay);
  EXPECT_FALSE(cell.lines[0].allDayShowsTitle);
  EXPECT_FALSE(cell.lines[3].isAllDay);
  EXPECT_TRUE(cell.lines[3].start.has_value());
  EXPECT_FALSE(cell.lines[4].isSelected) << "a line that is not the user's own event is never selected";
}

TEST(MonthCellLines, KeepsAtMostFourLinesMoreThanTheCellShowsAndNoFewerThanTwelve) {
  std::vector<MonthEventLine> timed;
  for (int i = 0; i < 30; ++i) timed.push_back(timedLine(i));
  struct Row {
    std::int64_t capacity;
    std::size_t count;
    std::size_t kept;
  };
  // The number kept is the smaller of the count and max(12, capacity + 4). Capacity 10 keeps 14 of
  // 20 and drops 6; capacity 2 would give 6, is raised to 12 and drops 8; five lines all stay.
  for (const Row& row : std::vector<Row>{{2, 20, 12}, {10, 20, 14}, {1, 30, 12}, {4, 12, 12}, {4, 5, 5}}) {
    SCOPED_TRACE(row.capacity);
    const auto cell = MonthCellLines::make({}, {}, std::span(timed).first(row.count), {}, row.capacity);
    EXPECT_EQ(cell.lines.size(), row.kept);
    EXPECT_EQ(cell.droppedCount, static_cast<std::int64_t>(row.count - row.kept));
    EXPECT_EQ(cell.lines.back().displayRow, static_cast<std::int64_t>(row.kept - 1));
  }
}

}  // namespace
