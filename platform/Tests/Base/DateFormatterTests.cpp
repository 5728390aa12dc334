/*
 * Checks turning dates into text and back, with patterns, locale styles and templates, the ISO
 * 8601 form, and integers in a locale's notation. Expected instants are given in UTC, and most
 * cases sit in tables. Formatters either get a fixed locale and zone or follow the process
 * defaults. Tests that change those defaults must reset them at their end, or later tests would
 * run under a foreign locale or zone.
 */
#include <gmock/gmock.h>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/NumberFormatter.hpp"
#include "platform/Tests/Base/DateTestSupport.hpp"

namespace Platform {
namespace {

using Testing::utc;

// Dereferences without a check, so the identifier must be a known one.
TimeZone zone(const char* identifier) {
  return *TimeZone::fromIdentifier(identifier);
}

TEST(DateFormatter, RuleDatesInUTCWhateverTheLocale) {
  for (const char* locale : {"en_US_POSIX", "ar_EG", "th_TH", "de_DE"}) {
    SCOPED_TRACE(locale);
    // Western digits and the Gregorian calendar are asked for by the pattern's locale below, not
    // the user's; a Thai or Arabic user still gets the same text.
    const DateFormatter rule("yyyyMMdd'T'HHmmss'Z'", Locale::enUSPOSIX(), TimeZone::utc());
    // Set after the formatter was made and before it is used, so both formatting and parsing run
    // under the foreign default.
    Locale::setProcessDefault(Locale(locale));
    EXPECT_EQ(rule.string(utc(2024, 3, 1, 10)), "20240301T100000Z");
    EXPECT_EQ(rule.date("20240301T100000Z"), utc(2024, 3, 1, 10));
  }
  Locale::setProcessDefault(std::nullopt);
}

TEST(DateFormatter, ParsingByPatternIsStrict) {
  const DateFormatter rule("yyyyMMdd'T'HHmmss'Z'", Locale::enUSPOSIX(), TimeZone::utc());
  struct Case {
    const char* text;
    std::optional<Date> expected;
  };
  // The whole text has to fit the pattern: nothing may be missing, added or replaced. Values must
  // exist as well. Calendar::dateFrom would carry 29 February 2023 over to 1 March, but here it
  // gives no date.
  const Case cases[] = {
      {"20240229T235959Z", utc(2024, 2, 29, 23, 59, 59)},
      {"20240301", std::nullopt},           // no time part
      {"20240301T100000", std::nullopt},    // no Z
      {"20240301T100000Z ", std::nullopt},  // trailing text
      {" 20240301T100000Z", std::nullopt},  // leading text
      {"20230229T100000Z", std::nullopt},   // no such day
      {"20241301T100000Z", std::nullopt},   // month 13
      {"20240301T250000Z", std::nullopt},   // hour 25
      {"", std::nullopt},
      {"20240301T100000X", std::nullopt},  // another closing literal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rule.date(c.text), c.expected);
  }
  // Fields the text does not give come from 1 January 2000.
  const DateFormatter time("HH:mm", Locale::enUSPOSIX(), zone("Europe/Berlin"));
  // The formatter's zone applies to the filled-in day: 09:30 on 1 January 2000 is at +01:00, so
  // 08:30 UTC.
  EXPECT_EQ(time.date("09:30"), utc(2000, 1, 1, 8, 30));
  EXPECT_FALSE(time.date("9:3x"));
}

TEST(DateFormatter, PatternsFollowLocaleAndZone) {
  const auto date = utc(2024, 3, 1, 23, 30);  // Saturday 2 March 00:30 in Berlin
  struct Case {
    const char* pattern;
    const char* locale;
    const char* zone;
    const char* expected;
  };
  // The zone can change the day as well as the hour: the same instant is Friday in UTC, Saturday
  // in Berlin and 18:30 on Friday in New York. The locale changes the words but not the order of a
  // fixed pattern, so dd/MM stays day first even for en_US.
  const Case cases[] = {
      {"EEEE", "en_US", "UTC", "Friday"},
      {"EEEE", "en_US", "Europe/Berlin", "Saturday"},
      {"EEEE", "de_DE", "Europe/Berlin", "Samstag"},
      {"MMMM", "fr_FR", "UTC", "mars"},
      {"dd/MM", "en_US", "Europe/Berlin", "02/03"},
      {"HH:mm", "en_US", "America/New_York", "18:30"},
      {"E", "en_US", "UTC", "Fri"},
      {"yyyy", "en_US", "UTC", "2024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern << " " << c.locale << " " << c.zone);
    EXPECT_EQ(DateFormatter(c.pattern, Locale(c.locale), zone(c.zone)).string(date), c.expected);
  }
}

TEST(DateFormatter, StylesAndTemplatesAreTheLocales) {
  const auto date = utc(2024, 3, 1, 15, 5);
  struct Case {
    const char* locale;
    DateFormatter::Style dateStyle;
    DateFormatter::Style timeStyle;
    const char* expected;
  };
  using Style = DateFormatter::Style;
  // A part with noStyle is left out altogether, and with both parts left out the text is empty.
  const Case cases[] = {
      {"en_US", Style::mediumStyle, Style::noStyle, "Mar 1, 2024"},
      {"en_US", Style::shortStyle, Style::noStyle, "3/1/24"},
      {"en_US", Style::longStyle, Style::noStyle, "March 1, 2024"},
      {"en_US", Style::fullStyle, Style::noStyle, "Friday, March 1, 2024"},
      {"de_DE", Style::mediumStyle, Style::noStyle, "01.03.2024"},
      {"de_DE", Style::noStyle, Style::shortStyle, "15:05"},
      {"en_GB", Style::noStyle, Style::shortStyle, "15:05"},
      {"en_US", Style::noStyle, Style::noStyle, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    DateFormatter formatter;
    formatter.setLocale(Locale(c.locale));
    formatter.setTimeZone(TimeZone::utc());
    formatter.setDateStyle(c.dateStyle);
    formatter.setTimeStyle(c.timeStyle);
    EXPECT_EQ(formatter.string(date), c.expected);
  }
  // The US short time has a narrow no-break space before PM.
  DateFormatter usTime;
  usTime.setLocale(Locale("en_US"));
  usTime.setTimeZone(TimeZone::utc());
  usTime.setTimeStyle(Style::shortStyle);
  EXPECT_EQ(usTime.string(date), "3:05\u202FPM");
  // Reading needs the same narrow space as writing. With no date in the text, the day is again 1
  // January 2000.
  EXPECT_EQ(usTime.date("3:05\u202FPM"), utc(2000, 1, 1, 15, 5));

  DateFormatter monthYear;
  monthYear.setLocale(Locale("de_DE"));
  monthYear.setTimeZone(TimeZone::utc());
  // A template only names the wanted fields; the locale supplies their order and punctuation,
  // unlike setDateFormat, which takes the pattern literally.
  monthYear.setLocalizedDateFormatFromTemplate("LLLL yyyy");
  EXPECT_EQ(monthYear.string(date), "März 2024");
  // "j" asks for the hour in the locale's preferred cycle: 12 hours with a day period for en_US,
  // 24 hours for de_DE.
  EXPECT_EQ(DateFormatter::dateFormatFromTemplate("j", Locale("en_US")), "h\u202Fa");
  EXPECT_EQ(DateFormatter::dateFormatFromTemplate("j", Locale("de_DE")), "HH 'Uhr'");
}

TEST(DateFormatter, TheDefaultFormatterFollowsTheUserLocaleAndZone) {
  DateFormatter formatter;
  // Only the pattern is set. Locale and zone stay open, so the one formatter has to pick up both
  // changes of the defaults below.
  formatter.setDateFormat("EEEE HH");
  const auto date = utc(2024, 3, 1, 23);
  Locale::setProcessDefault(Locale("de_DE"));
  TimeZone::setProcessDefault(zone("Europe/Berlin"));
  // 23:00 UTC on Friday is already midnight on Saturday in Berlin.
  EXPECT_EQ(formatter.string(date), "Samstag 00");
  Locale::setProcessDefault(Locale("en_US"));
  TimeZone::setProcessDefault(TimeZone::utc());
  EXPECT_EQ(formatter.string(date), "Friday 23");
  Locale::setProcessDefault(std::nullopt);
  TimeZone::setProcessDefault(std::nullopt);
}

TEST(ISO8601DateFormatter, WritesWholeSecondsInUTCAndReadsStrictly) {
  const ISO8601DateFormatter plain;
  EXPECT_EQ(plain.string(utc(2026, 12, 15, 8)), "2026-12-15T08:00:00Z");
  // Truncation toward the past, also before 1970.
  EXPECT_EQ(plain.string(utc(2026, 12, 15, 8).addingTimeInterval(0.999)), "2026-12-15T08:00:00Z");
  // Half a second before 1970 belongs to second 59 of the minute before; cutting toward zero would
  // print 1970-01-01T00:00:00Z.
  EXPECT_EQ(plain.string(Date::fromTimeIntervalSince1970(-0.5)), "1969-12-31T23:59:59Z");
  const ISO8601DateFormatter fractional(true);
  // A double counting seconds up to 2024 has steps of about 0.0000001, so the fraction is held as
  // roughly 0.29999995. Plain cutting to milliseconds would print .299.
  EXPECT_EQ(fractional.string(utc(2024, 3, 1).addingTimeInterval(0.1 + 0.2)),
            "2024-03-01T00:00:00.300Z");
  ISO8601DateFormatter berlin;
  berlin.setSecondsFromGMT(3600);
  // The same instant is written in local time with its offset; Z is kept for UTC.
  EXPECT_EQ(berlin.string(utc(2024, 3, 1)), "2024-03-01T01:00:00+01:00");

  struct Case {
    const char* text;
    bool fractionalSeconds;
    std::optional<Date> expected;
  };
  // An offset is taken away to reach UTC: 03:30 at -04:30 is 08:00. The fraction must be there
  // exactly when the formatter is set for it, so each setting refuses the other's text. A zone is
  // required, its offset needs the colon, and the day must exist.
  const Case cases[] = {
      {"2025-03-01T08:00:00Z", false, utc(2025, 3, 1, 8)},
      {"2025-03-01T09:00:00+01:00", false, utc(2025, 3, 1, 8)},
      {"2025-03-01T03:30:00-04:30", false, utc(2025, 3, 1, 8)},
      {"2025-03-01T08:00:00.250Z", true, utc(2025, 3, 1, 8).addingTimeInterval(0.25)},
      {"2025-03-01T08:00:00.250Z", false, std::nullopt},
      {"2025-03-01T08:00:00Z", true, std::nullopt},
      {"2025-03-01", false, std::nullopt},
      {"2025-03-01T08:00:00", false, std::nullopt},
      {"2025-03-01T08:00:00+0100", false, std::nullopt},
      {"2025-02-29T08:00:00Z", false, std::nullopt},
      {"2025-03-01 08:00:00Z", false, std::nullopt},
      {"2025-03-01T08:00:00Zjunk", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ISO8601DateFormatter(c.fractionalSeconds).date(c.text), c.expected);
  }
}

TEST(NumberFormatter, OrdinalsInTheLocale) {
  struct Case {
    std::int64_t number;
    const char* locale;
    const char* expected;
  };
  // The suffix does not follow from the last digit alone: 11, 12 and 13 take "th" while 21 and 22
  // take "st" and "nd". The minus sign of -3 is the typographic one, not the ASCII hyphen.
  const Case cases[] = {
      {1, "en_US", "1st"},   {2, "en_US", "2nd"},     {3, "en_US", "3rd"},   {4, "en_US", "4th"},
      {11, "en_US", "11th"}, {12, "en_US", "12th"},   {13, "en_US", "13th"}, {21, "en_US", "21st"},
      {22, "en_US", "22nd"}, {101, "en_US", "101st"}, {1, "de_DE", "1."},    {-3, "en_US", "−3rd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(NumberFormatter(NumberFormatter::Style::ordinal, Locale(c.locale)).string(c.number),
              c.expected);
  }
  EXPECT_EQ(NumberFormatter(NumberFormatter::Style::decimal, Locale("en_US")).string(1234567),
            "1,234,567");
  // Without a style the digits are not grouped, unlike the decimal style above.
  EXPECT_EQ(NumberFormatter(NumberFormatter::Style::none, Locale("en_US")).string(1234567),
            "1234567");
}

}  // namespace
}  // namespace Platform
