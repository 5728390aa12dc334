#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"

namespace Vorna {
namespace {

using Platform::CivilDate;
using Platform::Date;
using Platform::TimeZone;
using Platform::GoogleApi::DateTimeText;

Date instant(const char* text) { return DateTimeText::readDateTime(text).value(); }

TEST(EventUtils, AllDayDatesAreAnchoredAtNoonUTC) {
  for (const CivilDate day : {CivilDate{2026, 1, 15}, CivilDate{1969, 12, 31}, CivilDate{2028, 2, 29}}) {
    const std::string text = DateTimeText::write(day);
    SCOPED_TRACE(text);
    EXPECT_EQ(DateTimeText::write(EventUtils::allDayAnchor(day)), text + "T12:00:00Z");
  }
}

TEST(EventUtils, AnInstantIsWrittenAsItsAnchorDayOrItsLocalDay) {
  struct Row {
    const char* zone;
    const char* name;
    const char* instant;
    CivilDate expected;
  };
  const std::vector<Row> rows{
      {"Europe/Berlin", "anchor", "2026-01-15T12:00:00Z", {2026, 1, 15}},
      {"Europe/Berlin", "local midnight, the evening before in UTC", "2026-01-14T23:00:00Z", {2026, 1, 15}},
      {"Europe/Berlin", "late evening", "2026-01-15T22:30:00Z", {2026, 1, 15}},
      {"America/New_York", "anchor", "2026-01-15T12:00:00Z", {2026, 1, 15}},
      {"America/New_York", "local midnight", "2026-01-15T05:00:00Z", {2026, 1, 15}},
      {"America/New_York", "evening, the next day in UTC", "2026-01-16T02:00:00Z", {2026, 1, 15}},
      {"America/New_York", "a second past an anchor is local", "2026-01-15T12:00:01Z", {2026, 1, 15}},
      {"Asia/Tokyo", "anchor", "2026-01-15T12:00:00Z", {2026, 1, 15}},
      {"Asia/Tokyo", "local midnight", "2026-01-14T15:00:00Z", {2026, 1, 15}},
      {"Asia/Tokyo", "a timed event after 15:00 UTC is the next local day", "2026-01-15T16:00:00Z", {2026, 1, 16}},
      {"Pacific/Auckland", "anchor", "2026-01-15T12:00:00Z", {2026, 1, 15}},
      {"Pacific/Auckland", "local midnight in summer time", "2026-01-14T11:00:00Z", {2026, 1, 15}},
      {"Pacific/Kiritimati", "anchor", "2026-01-15T12:00:00Z", {2026, 1, 15}},
      {"Pacific/Kiritimati", "local midnight, ten in the morning the day before in UTC", "2026-01-14T10:00:00Z", {2026, 1, 15}},
      {"Pacific/Kiritimati", "local noon", "2026-01-14T22:00:00Z", {2026, 1, 15}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.zone) + ": " + row.name);
    const auto zone = TimeZone::fromIdentifier(row.zone);
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(EventUtils::allDayDate(instant(row.instant), *zone), row.expected);
  }
}

// A bound moved by whole days stays on an anchor even when the user's clock changes on the way.
TEST(EventUtils, WholeDayMovesAcrossAClockChangeStayAtNoonUTC) {
  const auto berlin = TimeZone::fromIdentifier("Europe/Berlin").value();
  const Date before = EventUtils::allDayAnchor({2026, 3, 28});  // summer time starts on the 29th
  const CivilDate day = EventUtils::allDayDate(before, berlin);
  const auto moved = Platform::civilFromDays(Platform::daysFromCivil(day.year, day.month, day.day) + 3);
  const Date after = EventUtils::allDayAnchor(moved);
  EXPECT_EQ(DateTimeText::write(after), "2026-03-31T12:00:00Z");
  EXPECT_EQ(EventUtils::allDayDate(after, berlin), (CivilDate{2026, 3, 31}));
  EXPECT_EQ(EventUtils::allDayDate(after, TimeZone::fromIdentifier("Pacific/Kiritimati").value()), (CivilDate{2026, 3, 31}));
}

}  // namespace
}  // namespace Vorna
