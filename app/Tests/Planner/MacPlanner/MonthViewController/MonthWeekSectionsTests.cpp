#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
