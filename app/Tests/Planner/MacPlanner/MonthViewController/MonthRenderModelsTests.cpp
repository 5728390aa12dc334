/*
 * Checks the value types between the store and the cells: the span of months held around a date,
 * the start of a week, and the equality of lines, summaries and cell models. Equality matters
 * most, since two values that compare equal count as drawing the same. The cases are plain values
 * and need no grid.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthBufferWindow.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCellViewModel.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDaySummary.hpp"
#include "app/Tests/Planner/MacPlanner/MonthViewController/MonthTestSupport.hpp"
#include "core/Sources/Utils/DateUtils.hpp"

using namespace Vorna;
using namespace Vorna::MonthTesting;

namespace {

// The window is half-open and starts on the first of a month. For March with radius 1 it runs from
// 1 February to 1 June, so May is the last month inside.
TEST(MonthBufferWindow, SpansTheRadiusBeforeTheMonthAndOneMoreAfter) {
  const auto calendar = calendarIn("Europe/Berlin");
  struct Row {
    const char* name;
    Platform::Date date;
    int radius;
    Platform::Date start;
    Platform::Date end;
  };
  // The date's day must not leak into the bounds: 31 March has no counterpart in February, yet the
  // start has to be 1 February.
  const std::vector<Row> rows{
      {"radius 0", wallTime(calendar, 2025, 3, 15, 10), 0, wallTime(calendar, 2025, 3, 1), wallTime(calendar, 2025, 5, 1)},
      {"31 March minus a month is February", wallTime(calendar, 2025, 3, 31, 23, 30), 1, wallTime(calendar, 2025, 2, 1),
       wallTime(calendar, 2025, 6, 1)},
      {"across a year end", wallTime(calendar, 2024, 12, 20), 1, wallTime(calendar, 2024, 11, 1),
       wallTime(calendar, 2025, 3, 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto window = MonthBufferWindow::around(row.date, calendar, row.radius);
    EXPECT_EQ(window.start, row.start);
    EXPECT_EQ(window.end, row.end);
    EXPECT_TRUE(window.holds(row.start));
    EXPECT_FALSE(window.holds(row.end));
  }
}

TEST(MonthWeeks, StartOnSundayWhateverTheCalendarsFirstWeekday) {
  auto calendar = calendarIn("Europe/Berlin");
  auto mondayFirst = calendar;
  // Weekday 2 is Monday. A week start that followed this setting would put Sunday 9 March in the
  // week of 3 March.
  mondayFirst.setFirstWeekday(2);
  const Platform::Date sunday = wallTime(calendar, 2025, 3, 9);
  for (const auto& cal : {calendar, mondayFirst}) {
    EXPECT_EQ(ZelCore::startOfWeek(wallTime(calendar, 2025, 3, 9, 15), cal), sunday);
    EXPECT_EQ(ZelCore::startOfWeek(wallTime(calendar, 2025, 3, 15, 23, 59), cal), sunday);
    EXPECT_EQ(ZelCore::startOfWeek(wallTime(calendar, 2025, 3, 10, 0, 1), cal), sunday);
  }
}

TEST(MonthRenderModels, EqualityComparesWhatCellsDrawAndNotTheResolvedColour) {
  MonthEventLine line;
  line.title = "Standup";
  line.colorHex = "#FF0000";
  line.color = ZelCore::Color::fromPlatformHex(line.colorHex);
  MonthEventLine recoloured = line;
  // The hex string stands for the colour in comparisons, so a different resolved colour alone
  // leaves the lines equal.
  recoloured.color = ZelCore::Color::systemBlue();
  EXPECT_EQ(line, recoloured);
  MonthEventLine otherHex = line;
  otherHex.colorHex = "#FF0001";
  EXPECT_NE(line, otherHex);
  MonthEventLine noStart = line;
  MonthEventLine withStart = line;
  // A default date is still a date, so it must differ from a line without a start.
  withStart.start = Platform::Date();
  EXPECT_NE(noStart, withStart);
  MonthEventLine answered = line;
  answered.selfResponseStatus = ZelCore::ResponseStatus::none;
  EXPECT_NE(line, answered) << "an absent answer is not the answer none";
  EXPECT_EQ((MonthDaySummary{{line}, {}}), (MonthDaySummary{{recoloured}, {}}));
  // The same line counts differently as an all-day item and as a timed one.
  EXPECT_NE((MonthDaySummary{{line}, {}}), (MonthDaySummary{{}, {line}}));

  MonthCellEventViewModel a;
  a.title = "A";
  a.externalEventID = "a";
  MonthCellEventViewModel b = a;
  b.title = "B";
  MonthCellViewModel cell;
  cell.lines = {a, b};
  MonthCellViewModel selectedLine = cell;
  // A change in one line, in the order of lines or in the dropped count must each make the cell
  // unequal.
  selectedLine.lines[1].isSelected = true;
  EXPECT_NE(cell, selectedLine);
  MonthCellViewModel reordered = cell;
  std::swap(reordered.lines[0], reordered.lines[1]);
  EXPECT_NE(cell, reordered);
  MonthCellViewModel moreDropped = cell;
  moreDropped.droppedLineCount = 1;
  EXPECT_NE(cell, moreDropped);
  EXPECT_EQ(cell, MonthCellViewModel(cell));
}

}  // namespace
