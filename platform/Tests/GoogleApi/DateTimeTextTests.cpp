/*
 * Checks the conversion between instants or calendar days and their RFC 3339 text, in both
 * directions. Writing yields UTC text from a Date or a bare date from a CivilDate; reading returns
 * an optional that is empty for text it refuses. Instants are given in seconds from the reference
 * date, 2001-01-01T00:00:00Z.
 */
#include <gmock/gmock.h>

#include "platform/GoogleApi/DateTimeText.hpp"

namespace Platform::GoogleApi {
namespace {

// 2026-12-15T08:30:00Z
constexpr double morning = 819016200.0;

TEST(DateTimeText, WritesUTCWithMillisecondsOnlyWhenThereAreSome) {
  struct Case {
    const char* name;
    Date instant;
    const char* text;
  };
  // Rounding comes before the split into fields: 59.9996 seconds become 60.000, which moves the
  // minute to 08:31 and leaves no fraction to write. Negative instants count back from the
  // reference date, so -1.5 lies in the year 2000.
  const Case cases[] = {
      {"whole seconds", Date(morning), "2026-12-15T08:30:00Z"},
      {"milliseconds", Date(morning + 0.25), "2026-12-15T08:30:00.250Z"},
      {"rounded to the millisecond", Date(morning + 0.0004), "2026-12-15T08:30:00Z"},
      {"rounding carries into the second", Date(morning + 59.9996), "2026-12-15T08:31:00Z"},
      {"before the reference date", Date(-1.5), "2000-12-31T23:59:58.500Z"},
      {"before 1970", Date::fromTimeIntervalSince1970(-86400), "1969-12-31T00:00:00Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DateTimeText::write(c.instant), c.text);
  }
  EXPECT_EQ(DateTimeText::write(CivilDate{2027, 2, 3}), "2027-02-03");
}

TEST(DateTimeText, ReadsAnyOffsetAndFraction) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  // The offset is subtracted to reach UTC: 09:30 at +01:00 and 03:00 at -05:30 are both 08:30Z.
  const Case cases[] = {
      {"2026-12-15T08:30:00Z", morning},
      {"2026-12-15t08:30:00z", morning},
      {"2026-12-15T09:30:00+01:00", morning},
      {"2026-12-15T03:00:00-05:30", morning},
      {"2026-12-15T08:30:00.5Z", morning + 0.5},
      {"2026-12-15T08:30:00.123456789Z", morning + 0.123456789},
      {"2026-12-15T08:30:00", std::nullopt},    // no offset
      {"2026-12-15T08:30Z", std::nullopt},      // no seconds
      {"2026-12-15T08:30:00.Z", std::nullopt},  // a point without digits
      {"2026-02-29T00:00:00Z", std::nullopt},   // no such day
      {"2026-12-15T24:00:00Z", std::nullopt},
      {"2026-12-15T08:30:00+0100", std::nullopt},
      {"2026-12-15T08:30:00Z ", std::nullopt},
      {"2026-12-15", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = DateTimeText::readDateTime(c.text);
    ASSERT_EQ(read.has_value(), c.seconds.has_value());
    // Near 819016200 neighbouring doubles lie about 1.2e-7 apart, so nine decimals cannot be
    // compared exactly.
    if (read)
      EXPECT_NEAR(read->timeIntervalSinceReferenceDate(), *c.seconds, 1e-6);
  }
}

TEST(DateTimeText, ReadsBareDatesAsDays) {
  const auto day = DateTimeText::readDate("2028-02-29");
  ASSERT_TRUE(day);
  EXPECT_EQ(day->year, 2028);
  EXPECT_EQ(day->month, 2);
  EXPECT_EQ(day->day, 29);
  // 2027 is no leap year, a month needs two digits, and a time after the date is refused.
  for (const char* text : {"2027-02-29", "2027-13-01", "2027-1-01", "2027-01-01T00:00:00Z", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(DateTimeText::readDate(text));
  }
}

}  // namespace
}  // namespace Platform::GoogleApi
