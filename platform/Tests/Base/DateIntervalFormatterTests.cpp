/*
 * Checks the text a date interval formatter gives for pairs of instants, through table rows that
 * name a locale and the exact string expected. Each table row builds a fresh formatter, so no
 * setting carries over from one row to the next. The instants come from utc(), and the zone set on
 * the formatter decides which wall times appear. Styles, a template that overrides them, and
 * inputs that give empty text are covered in turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Base/DateIntervalFormatter.hpp"
#include "platform/Tests/Base/DateTestSupport.hpp"

namespace Platform {
namespace {

using Testing::utc;

TEST(DateIntervalFormatter, ShortTimesWriteTheSharedFieldsOnceInTheLocalesForm) {
  struct Case {
    const char* locale;
    // The zone moves the wall times, not the instants: 09:00 UTC on 2 March is 10:00 in Berlin,
    // which is still on winter time (UTC+1) that day.
    const char* zone;
    Date from;
    Date to;
    const char* text;
  };
  // ICU puts a narrow no-break space before the day period and thin spaces around the dash.
  const Case cases[] = {
      {"en_US", "UTC", utc(2026, 3, 2, 9), utc(2026, 3, 2, 9, 30), "9:00\u2009\u2013\u20099:30\u202fAM"},
      {"en_US", "UTC", utc(2026, 3, 2, 11), utc(2026, 3, 2, 13), "11:00\u202fAM\u2009\u2013\u20091:00\u202fPM"},
      {"en_US", "Europe/Berlin", utc(2026, 3, 2, 9), utc(2026, 3, 2, 9, 30), "10:00\u2009\u2013\u200910:30\u202fAM"},
      {"de_DE", "Europe/Berlin", utc(2026, 3, 2, 9), utc(2026, 3, 2, 9, 30), "10:00\u201310:30 Uhr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.zone);
    DateIntervalFormatter formatter;
    formatter.setLocale(Locale(c.locale));
    formatter.setTimeZone(*TimeZone::fromIdentifier(c.zone));
    // The date style has to be switched off, because a new formatter writes a date as well.
    formatter.setDateStyle(DateIntervalFormatter::Style::noStyle);
    formatter.setTimeStyle(DateIntervalFormatter::Style::shortStyle);
    EXPECT_EQ(formatter.string(c.from, c.to), c.text);
  }
}

TEST(DateIntervalFormatter, ADateTemplateReplacesTheStyles) {
  struct Case {
    const char* locale;
    Date from;
    Date to;
    const char* text;
  };
  // The first interval stays within March, so the month is written once; the other two cross into
  // April and name both months.
  const Case cases[] = {
      {"en_US", utc(2026, 3, 23), utc(2026, 3, 29, 23, 59), "Mar 23\u2009\u2013\u200929"},
      {"en_US", utc(2026, 3, 28), utc(2026, 4, 3), "Mar 28\u2009\u2013\u2009Apr 3"},
      {"de_DE", utc(2026, 3, 28), utc(2026, 4, 3), "28. M\u00e4rz\u2009\u2013\u20093. Apr."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    DateIntervalFormatter formatter;
    formatter.setLocale(Locale(c.locale));
    formatter.setTimeZone(*TimeZone::fromIdentifier("UTC"));
    formatter.setDateTemplate("MMM d");
    EXPECT_EQ(formatter.string(c.from, c.to), c.text);
    // If "MMM d" were still in force the text would not be empty, so the empty result shows that
    // the two noStyle settings count again.
    formatter.setDateTemplate("");
    formatter.setDateStyle(DateIntervalFormatter::Style::noStyle);
    formatter.setTimeStyle(DateIntervalFormatter::Style::noStyle);
    EXPECT_EQ(formatter.string(c.from, c.to), "") << "an empty template gives the styles back";
  }
}

TEST(DateIntervalFormatter, NoStylesOrNoDateGiveNoText) {
  DateIntervalFormatter formatter;
  formatter.setLocale(Locale("en_US"));
  EXPECT_FALSE(formatter.string(utc(2026, 3, 2), utc(2026, 3, 5)).empty()) << "date medium, time short by default";
  // This runs while the default styles still hold, so the empty text can only come from the NaN
  // date.
  EXPECT_EQ(formatter.string(Date(std::numeric_limits<double>::quiet_NaN()), utc(2026, 3, 5)), "");
  formatter.setDateStyle(DateIntervalFormatter::Style::noStyle);
  formatter.setTimeStyle(DateIntervalFormatter::Style::noStyle);
  EXPECT_EQ(formatter.string(utc(2026, 3, 2), utc(2026, 3, 5)), "");
}

}  // namespace
}  // namespace Platform
