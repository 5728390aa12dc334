#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekDays.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekSections.hpp"
#include "app/Tests/Planner/MacPlanner/MonthViewController/MonthTestSupport.hpp"

using namespace Vorna;
using namespace Vorna::MonthTesting;

namespace {

class MonthWeekSectionsTest : public ::testing::Test {
 protected:
  Platform::Date t(int year, int month, int day, int hour = 0) const { return wallTime(berlin, year, month, day, hour); }

  Platform::Calendar berlin = calendarIn("Europe/Berlin");
  MonthWeekSections sections{mondayFirst(), t(2025, 3, 15, 10)};

  Platform::Calendar mondayFirst() const {
    auto c = berlin;
    c.setFirstWeekday(2);
    return c;
  }
};

TEST_F(MonthWeekSectionsTest, RowsAreSundayFirstWeeksAroundTheWeekOfTheMonthsFirstDay) {
  // 1 March 2025 is a Saturday: the base week starts on Sunday 23 February.
  EXPECT_EQ(sections.baseWeekStart(), t(2025, 2, 23));
  EXPECT_EQ(sections.weekStart(210), t(2025, 2, 23));
  EXPECT_EQ(sections.weekStart(215), t(2025, 3, 30)) << "across the spring change, still a midnight";
  EXPECT_EQ(sections.weekStart(209), t(2025, 2, 16));
  struct Row {
    Platform::Date date;
    int section;
  };
  for (const Row& row : std::vector<Row>{{t(2025, 2, 23), 210},
                                         {t(2025, 3, 1, 23), 210},
                                         {t(2025, 3, 2), 211},
                                         {t(2025, 4, 5, 12), 215},
                                         {t(2025, 2, 22, 23), 209},
                                         {t(2020, 1, 1), 0},
                                         {t(2032, 1, 1), 419}}) {
    EXPECT_EQ(sections.section(row.date), row.section);
  }
  // The visible month is the month of the Wednesday two rows below the top one.
  EXPECT_EQ(sections.monthProbeDate(211), t(2025, 3, 19));
  EXPECT_EQ(sections.monthStart(sections.monthProbeDate(212)), t(2025, 3, 1));
  EXPECT_EQ(sections.monthStart(sections.monthProbeDate(213)), t(2025, 4, 1)) << "its third row holds 2 April";
  EXPECT_EQ(sections.monthStart(sections.monthProbeDate(215)), t(2025, 4, 1))
      << "a top row in the last week of March shows April";
  EXPECT_EQ(sections.dayStart(t(2025, 3, 30, 15)), t(2025, 3, 30));
  EXPECT_EQ(sections.dayStart(t(2025, 3, 30, 15).addingTimeInterval(30)), t(2025, 3, 30));
}

TEST_F(MonthWeekSectionsTest, RebasingKeepsTheDatesOnScreen) {
  // Scrolling down to row 316 moves the base week there: that week is shown by row 210 again.
  const Platform::Date shown = sections.weekStart(316);
  sections.shiftBase(316 - MonthWeekSections::baseSection);
  EXPECT_EQ(sections.weekStart(210), shown);
  EXPECT_EQ(MonthWeekSections::offset(316, 115) - (316 - 210) * 115.0, MonthWeekSections::offset(210, 115));
  // A jump three years from March 2025 lands outside 71 … 349, so the grid is rebased on the
  // target's month.
  MonthWeekSections fresh{berlin, t(2025, 3, 15)};
  const Platform::Date far = fresh.monthStart(t(2028, 6, 10));
  EXPECT_GT(fresh.section(far), MonthWeekSections::jumpBandLast);
  fresh.rebaseOn(far);
  EXPECT_EQ(fresh.section(far), 210);
  EXPECT_EQ(fresh.weekStart(210), t(2028, 5, 28));
  EXPECT_EQ(MonthWeekSections::offset(210, 115), 12 + 210 * 115);
}

TEST(MonthWeekSectionOffsets, AnchorsKeepTheTopWeekAtItsFractionWhenTheRowHeightChanges) {
  EXPECT_EQ(MonthWeekSections::sectionAt(5, 100), 0);
  EXPECT_EQ(MonthWeekSections::sectionAt(1e9, 100), 419);
  EXPECT_EQ(MonthWeekSections::sectionAt(100, 0), std::nullopt);
  const auto anchor = MonthWeekSections::anchorAt(12 + 210 * 115 + 57.5, 115);
  ASSERT_TRUE(anchor.has_value());
  EXPECT_EQ(anchor->section, 210);
  EXPECT_DOUBLE_EQ(anchor->fraction, 0.5);
  // The new offset is whole points: 12 + 210 × 90 + 45.
  EXPECT_EQ(MonthWeekSections::offsetOf(anchor->section, anchor->fraction, 90), 12 + 210 * 90 + 45);
  EXPECT_EQ(MonthWeekSections::offsetOf(210, 1.0 / 3, 100), 12 + 21000 + 33);
  EXPECT_EQ(MonthWeekSections::anchorAt(0, 0), std::nullopt);
  EXPECT_DOUBLE_EQ(MonthWeekSections::glideSeconds(0, 100), 0.18);
  EXPECT_DOUBLE_EQ(MonthWeekSections::glideSeconds(150, 100), 0.27);
  EXPECT_DOUBLE_EQ(MonthWeekSections::glideSeconds(5000, 100), 0.36);
}

// The days of a row against the plain computation of each cell (the day c days after the week's
// start by the calendar's own arithmetic, its start, number, month and weekend), for weeks from
// Sunday and from Monday, across both daylight-saving changes of Berlin, a midnight that Santiago
// skips, and a month's and a year's end.
TEST(MonthWeekDays, EachDayIsTheCalendarsOwnDayAfterTheWeekStartAcrossDaylightSavingAndMonthEnds) {
  using Component = Platform::Calendar::Component;
  struct Week {
    const char* zone;
    int firstWeekday;
    int year, month, day;
  };
  for (const Week& w : std::vector<Week>{{"Europe/Berlin", 1, 2025, 3, 30},   // the spring change first
                                         {"Europe/Berlin", 2, 2025, 3, 24},   // and last
                                         {"Europe/Berlin", 1, 2025, 10, 26},  // the autumn change
                                         {"Europe/Berlin", 2, 2025, 10, 20},
                                         {"Europe/Berlin", 1, 2025, 2, 23},  // 1 March on the Saturday
                                         {"Europe/Berlin", 2, 2025, 12, 29},  // New Year on the Thursday
                                         {"America/Santiago", 2, 2025, 9, 1},  // 7 September has no midnight
                                         {"America/Santiago", 1, 2025, 9, 7}}) {
    SCOPED_TRACE(fmt::format("{} {}-{:02}-{:02}", w.zone, w.year, w.month, w.day));
    Platform::Calendar calendar = calendarIn(w.zone);
    calendar.setFirstWeekday(w.firstWeekday);
    const Platform::Date start = wallTime(calendar, w.year, w.month, w.day);
    const MonthWeekDays week = MonthWeekDays::make(start, calendar, Platform::Locale("en_US"));
    const auto months = calendar.shortStandaloneMonthSymbols();
    for (std::size_t c = 0; c < 7; ++c) {
      SCOPED_TRACE(c);
      const Platform::Date day = calendar.startOfDay(*calendar.dateByAdding(Component::day, static_cast<int>(c), start));
      const MonthWeekDays::Day& facts = week.day(c);
      const int number = calendar.component(Component::day, day);
      const int month = calendar.component(Component::month, day);
      EXPECT_EQ(facts.start, day);
      EXPECT_EQ(facts.number, number);
      EXPECT_EQ(facts.month, month);
      EXPECT_EQ(facts.year, calendar.component(Component::year, day));
      EXPECT_EQ(facts.isWeekend, calendar.isDateInWeekend(day));
      EXPECT_EQ(facts.numberText, number == 1 ? months.at(static_cast<std::size_t>(month - 1)) + " 1" : std::to_string(number));
    }
  }
  // What the plain computation gives there: days of 23 and 25 hours, the first of a month named.
  const Platform::Calendar berlin = calendarIn("Europe/Berlin");
  const MonthWeekDays spring = MonthWeekDays::make(wallTime(berlin, 2025, 3, 30), berlin, Platform::Locale("en_US"));
  EXPECT_EQ(spring.day(1).start.timeIntervalSince(spring.day(0).start), 23 * 3600.0);
  EXPECT_EQ(spring.day(2).start, wallTime(berlin, 2025, 4, 1));
  EXPECT_EQ(spring.day(2).numberText, "Apr 1");
  EXPECT_TRUE(spring.day(0).isWeekend);
  EXPECT_FALSE(spring.day(1).isWeekend);
  const MonthWeekDays autumn = MonthWeekDays::make(wallTime(berlin, 2025, 10, 26), berlin, Platform::Locale("en_US"));
  EXPECT_EQ(autumn.day(1).start.timeIntervalSince(autumn.day(0).start), 25 * 3600.0);
  EXPECT_EQ(autumn.day(6).numberText, "Nov 1");
  const Platform::Calendar santiago = calendarIn("America/Santiago");
  const MonthWeekDays skipped = MonthWeekDays::make(wallTime(santiago, 2025, 9, 1), santiago, Platform::Locale("en_US"));
  EXPECT_EQ(santiago.component(Platform::Calendar::Component::hour, skipped.day(6).start), 1);
  EXPECT_EQ(skipped.day(6).number, 7);
  EXPECT_TRUE(skipped.day(5).isWeekend);
}

}  // namespace
