/*
 * Pins down how recurrence rules are read from and written to rule text, described in English and
 * stored as JSON, along with the date and integer parsing beneath. Reading text is lenient: an
 * unusable clause is dropped and only an unusable frequency fails the whole rule. JSON decoding is
 * strict and names the offending key. Tables of cases drive the tests, and most expected rules
 * start from one small helper.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Sources/Models/EventRecurrence.hpp"
#include "core/Sources/Models/RRuleText.hpp"
#include "platform/Base/Json.hpp"

namespace ZelCore {
namespace {

using Rule = EventRecurrence;
using WD = EventRecurrence::WeekDay;
using OW = EventRecurrence::OrdinalWeekday;

// 1 March 2024 10:00:00 UTC.
const Platform::Date march1At10 = Platform::Date::fromTimeIntervalSince1970(1709287200);

// Sets only frequency and interval. The other fields keep their defaults, so comparing with such a
// rule also proves that no weekday, count or end date was picked up.
Rule rule(Rule::Frequency frequency, std::int64_t interval = 1) {
  Rule r;
  r.frequency = frequency;
  r.interval = interval;
  return r;
}

TEST(EventRecurrenceParse, ReadsTheTextsTheProvidersSend) {
  const auto weeklyMoWe = [] {
    Rule r = rule(Rule::Frequency::weekly);
    r.byDay = std::vector{WD::monday, WD::wednesday};
    return r;
  }();
  // Expected for both spellings of the second Tuesday: BYDAY=TU with BYSETPOS=2 is folded into the
  // same positioned weekday as BYDAY=2TU, and byDay stays unset.
  const auto secondTuesday = [] {
    Rule r = rule(Rule::Frequency::monthly);
    r.byDayOrdinal = std::vector{OW::nth(2, WD::tuesday)};
    return r;
  }();
  // The list mixes a plain and a positioned weekday, and here BYSETPOS=2 changes neither: Monday
  // stays plain and Tuesday keeps its own 1.
  const auto mondayAndFirstTuesday = [] {
    Rule r = rule(Rule::Frequency::monthly);
    r.byDay = std::vector{WD::monday};
    r.byDayOrdinal = std::vector{OW::nth(1, WD::tuesday)};
    return r;
  }();
  // Reading keeps both limits when a line has both; the choice between them is made only when
  // writing.
  const auto countAndUntil = [] {
    Rule r = rule(Rule::Frequency::daily);
    r.count = 3;
    r.until = march1At10;
    return r;
  }();
  const auto onlyFriday = [] {
    Rule r = rule(Rule::Frequency::weekly);
    r.byDay = std::vector{WD::friday};
    return r;
  }();
  const auto lastFridayAndPlusOneMonday = [] {
    Rule r = rule(Rule::Frequency::monthly);
    r.byDayOrdinal = std::vector{OW::nth(-1, WD::friday), OW::nth(1, WD::monday)};
    return r;
  }();
  // With 1 it doubles as the expected result for lines whose other clauses are dropped, since 1 is
  // the interval when none can be read.
  const auto dailyInterval = [](std::int64_t interval) { return rule(Rule::Frequency::daily, interval); };

  struct Case {
    std::string text;
    // Empty when the line as a whole is refused, which in these cases comes down to having no
    // usable frequency.
    std::optional<Rule> expected;
  };
  // For repeated INTERVAL or COUNT clauses the last one decides even when it is unreadable:
  // INTERVAL=4;INTERVAL=bad gives 1, not 4. Zero and negative intervals are readable integers and
  // are kept as they are, so code that steps by the interval cannot assume it is positive.
  const std::vector<Case> cases = {
      {"FREQ=WEEKLY;BYDAY=MO,WE", weeklyMoWe},
      {"RRULE:FREQ=WEEKLY;BYDAY=MO,WE", weeklyMoWe},
      {"rrule:FREQ=DAILY", std::nullopt},  // the prefix is case-sensitive
      {"FREQ=daily", std::nullopt},
      {"FREQ=HOURLY", std::nullopt},
      {"FREQ=HOURLY;FREQ=DAILY", dailyInterval(1)},
      {"FREQ=DAILY;FREQ=HOURLY", std::nullopt},  // the last FREQ wins, and clears
      {"FREQ=DAILY;FREQ=", dailyInterval(1)},   // an empty value is ignored, not a clearing
      {"", std::nullopt},
      {"RRULE:", std::nullopt},
      {";;", std::nullopt},
      {"=FREQ=DAILY", dailyInterval(1)},  // leading "=" are skipped
      {"FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2", secondTuesday},
      {"FREQ=MONTHLY;BYDAY=2TU", secondTuesday},
      {"FREQ=MONTHLY;BYSETPOS=2;BYDAY=TU", secondTuesday},  // order of parts does not matter
      {"FREQ=MONTHLY;BYDAY=MO,1TU;BYSETPOS=2", mondayAndFirstTuesday},
      {"FREQ=MONTHLY;BYDAY=-1FR,+1MO", lastFridayAndPlusOneMonday},
      {"FREQ=MONTHLY;BYDAY=-1FR;BYDAY=+1MO", lastFridayAndPlusOneMonday},  // BYDAY accumulates
      {"FREQ=DAILY;INTERVAL=x", dailyInterval(1)},
      {"FREQ=DAILY;INTERVAL=0", dailyInterval(0)},
      {"FREQ=DAILY;INTERVAL=-3", dailyInterval(-3)},
      {"FREQ=DAILY;INTERVAL= 2", dailyInterval(1)},                    // no spaces in integers
      {"FREQ=DAILY;INTERVAL=9223372036854775808", dailyInterval(1)},  // beyond 64 bits
      {"FREQ=DAILY;INTERVAL=4;INTERVAL=bad", dailyInterval(1)},
      {"FREQ=DAILY;COUNT=3;UNTIL=20240301T100000Z", countAndUntil},
      {"FREQ=DAILY;UNTIL=20240301", dailyInterval(1)},          // a bare date is no until date
      {"FREQ=DAILY;UNTIL=20240301T100000", dailyInterval(1)},   // floating time: not UTC
      {"FREQ=DAILY;UNTIL=20240230T100000Z", dailyInterval(1)},  // no 30 February
      {"FREQ=DAILY;UNTIL=20240301T240000Z", dailyInterval(1)},
      {"FREQ=DAILY;UNTIL=2024-03-01T10:00:00Z", dailyInterval(1)},
      {"FREQ=DAILY;COUNT=5;COUNT=x", dailyInterval(1)},
      {"FREQ=WEEKLY;BYDAY= mo ,XX,FR", onlyFriday},
      {"FREQ=WEEKLY;BYDAY=\tFR ,,", onlyFriday},
      {"FREQ=WEEKLY;BYDAY=FRI", rule(Rule::Frequency::weekly)},
      {"FREQ=WEEKLY;BYDAY=xFR,1.5FR", rule(Rule::Frequency::weekly)},
      {"FREQ=MONTHLY;BYMONTHDAY=15;BYMONTH=3", rule(Rule::Frequency::monthly)},
      {"FREQ=WEEKLY;BYDAY=MO;BYSETPOS=x", [] {
         // An unreadable BYSETPOS is dropped without harming BYDAY, so Monday stays a plain
         // weekday.
         Rule r = rule(Rule::Frequency::weekly);
         r.byDay = std::vector{WD::monday};
         return r;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EventRecurrence::parse(c.text), c.expected);
  }
}

// An item is an optional signed number directly followed by a two-letter upper-case code. Spaces
// and tabs around it are trimmed but a newline is not, and a sign without digits is refused. Zero
// passes as a position, so 0WE becomes nth(0, Wednesday) and not every Wednesday.
TEST(EventRecurrenceParse, ByDayItems) {
  struct Case {
    std::string item;
    std::optional<OW> expected;
  };
  const std::vector<Case> cases = {
      {"MO", OW::every(WD::monday)}, {" SA\t", OW::every(WD::saturday)}, {"2TU", OW::nth(2, WD::tuesday)},
      {"-1FR", OW::nth(-1, WD::friday)}, {"+3SU", OW::nth(3, WD::sunday)}, {"0WE", OW::nth(0, WD::wednesday)},
      {"mo", std::nullopt}, {"M", std::nullopt}, {"", std::nullopt}, {"+MO", std::nullopt},
      {"1 MO", std::nullopt}, {"MON", std::nullopt}, {"\nMO", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(EventRecurrence::parseByDayItem(c.item), c.expected);
  }
}

// The order is FREQ, INTERVAL, BYDAY, then COUNT or UNTIL. It is fixed so that equal rules give
// equal text, whatever order their clauses were read in.
TEST(EventRecurrenceWrite, WritesClausesInTheirFixedOrder) {
  struct Case {
    std::string name;
    Rule rule;
    std::string expected;
  };
  std::vector<Case> cases;
  {
    Rule r = rule(Rule::Frequency::weekly, 2);
    r.byDay = std::vector{WD::monday, WD::friday};
    r.until = march1At10;
    cases.push_back({"weekly until", r, "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;UNTIL=20240301T100000Z"});
  }
  {
    // An interval of 0 disappears in the text, so reading the line back gives 1: this rule does
    // not survive a round trip.
    Rule r = rule(Rule::Frequency::daily, 0);
    cases.push_back({"interval 0 is not written", r, "RRULE:FREQ=DAILY"});
  }
  {
    // A rule can hold both limits, but only the count is written. Code that sets an end date must
    // clear the count, or the new date is lost.
    Rule r = rule(Rule::Frequency::daily);
    r.count = 3;
    r.until = march1At10;
    cases.push_back({"count wins over until", r, "RRULE:FREQ=DAILY;COUNT=3"});
  }
  {
    Rule r = rule(Rule::Frequency::monthly);
    r.byDayOrdinal = std::vector{OW::nth(2, WD::tuesday)};
    cases.push_back({"positioned weekday kept", r, "RRULE:FREQ=MONTHLY;BYDAY=2TU"});
  }
  {
    // Plain weekdays come first whatever the clause order was, and an "every" entry among the
    // positioned ones is written as a bare code, here SU.
    Rule r = rule(Rule::Frequency::monthly);
    r.byDay = std::vector{WD::monday};
    r.byDayOrdinal = std::vector{OW::nth(-1, WD::friday), OW::every(WD::sunday)};
    cases.push_back({"plain then positioned", r, "RRULE:FREQ=MONTHLY;BYDAY=MO,-1FR,SU"});
  }
  {
    // A present but empty list must not produce an empty BYDAY clause. The 0.75 seconds are cut
    // off because the text form has whole seconds only.
    Rule r = rule(Rule::Frequency::yearly);
    r.byDay = std::vector<WD>{};
    r.until = march1At10.addingTimeInterval(0.75);
    cases.push_back({"empty byDay, fraction of a second", r, "RRULE:FREQ=YEARLY;UNTIL=20240301T100000Z"});
  }
  {
    // Half a second before the epoch lies within 23:59:59 on 31 December 1969. Truncating toward
    // zero would give 19700101T000000Z, a moment after the real end.
    Rule r = rule(Rule::Frequency::daily);
    r.until = Platform::Date::fromTimeIntervalSince1970(-0.5);
    cases.push_back({"before 1970 rounds down", r, "RRULE:FREQ=DAILY;UNTIL=19691231T235959Z"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rule.rruleString(), c.expected);
  }
}

// What a provider does when it cuts a series: parse, set a new end, write. Everything but the end
// must survive, positioned weekdays included.
TEST(EventRecurrenceWrite, RoundTripsThroughParse) {
  // All are already in the writer's own form, with prefix and fixed clause order, which is why the
  // text itself can be compared and not just the parsed rule.
  const std::vector<std::string> lines = {
      "RRULE:FREQ=DAILY",
      "RRULE:FREQ=WEEKLY;INTERVAL=3;BYDAY=SU,SA;COUNT=10",
      "RRULE:FREQ=MONTHLY;BYDAY=2TU",
      "RRULE:FREQ=MONTHLY;BYDAY=MO,-1FR;UNTIL=20301231T235959Z",
      "RRULE:FREQ=YEARLY;INTERVAL=2;BYDAY=5SU",
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line);
    const auto parsed = EventRecurrence::parse(line);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->rruleString(), line);
    EXPECT_EQ(EventRecurrence::parse(parsed->rruleString()), parsed);
  }

  auto cut = EventRecurrence::parse("FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2;COUNT=12");
  ASSERT_TRUE(cut);
  // The count has to go, since it wins over until when writing; with it left in, the line would
  // still end in COUNT=12 and the series would not be cut.
  cut->count.reset();
  cut->until = march1At10;
  EXPECT_EQ(cut->rruleString(), "RRULE:FREQ=MONTHLY;BYDAY=2TU;UNTIL=20240301T100000Z");
}

// Which weekday list is used depends on the frequency: weekly reads the plain days, monthly and
// yearly the positioned ones, and daily neither. A list that does not fit is left out of the
// sentence without an error.
TEST(EventRecurrenceDescribe, EnglishSentences) {
  struct Case {
    std::string name;
    Rule rule;
    std::string expected;
  };
  std::vector<Case> cases;
  {
    Rule r = rule(Rule::Frequency::weekly, 2);
    r.byDay = std::vector{WD::monday, WD::wednesday};
    r.count = 5;
    cases.push_back({"weekly", r, "Every 2 weeks on Mon, Wed for 5 times"});
  }
  {
    Rule r = rule(Rule::Frequency::monthly);
    r.byDayOrdinal = std::vector{OW::nth(-1, WD::friday)};
    cases.push_back({"last Friday", r, "Monthly on the last Friday"});
  }
  {
    // Positions 1 and 3 get the suffixes "1st" and "3rd" and -1 becomes "last", but 5 is printed
    // as a bare number.
    Rule r = rule(Rule::Frequency::yearly);
    r.byDayOrdinal = std::vector{OW::nth(5, WD::sunday)};
    cases.push_back({"fifth Sunday", r, "Yearly on the 5 Sunday"});
  }
  {
    // The "every" Monday has no position to name, so it is skipped and the two remaining entries
    // are joined with a comma.
    Rule r = rule(Rule::Frequency::monthly);
    r.byDayOrdinal = std::vector{OW::every(WD::monday), OW::nth(1, WD::monday), OW::nth(3, WD::thursday)};
    cases.push_back({"every items skipped", r, "Monthly on the 1st Monday, 3rd Thursday"});
  }
  {
    Rule r = rule(Rule::Frequency::daily);
    r.byDay = std::vector{WD::monday};
    r.count = 2;
    cases.push_back({"daily ignores weekdays", r, "Daily for 2 times"});
  }
  {
    Rule r = rule(Rule::Frequency::weekly);
    r.byDayOrdinal = std::vector{OW::nth(2, WD::tuesday)};
    cases.push_back({"weekly ignores positions", r, "Weekly"});
  }
  {
    Rule r = rule(Rule::Frequency::monthly);
    r.byDay = std::vector{WD::tuesday};
    cases.push_back({"monthly ignores plain days", r, "Monthly"});
  }
  // Only an interval of 1 gets the short word such as "Daily". Any other number is printed as it
  // stands with a plural unit, zero and negatives included.
  cases.push_back({"interval 0", rule(Rule::Frequency::daily, 0), "Every 0 days"});
  cases.push_back({"negative interval", rule(Rule::Frequency::yearly, -1), "Every -1 years"});
  cases.push_back({"months", rule(Rule::Frequency::monthly, 6), "Every 6 months"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rule.humanDescription(), c.expected);
  }
}

TEST(EventRecurrenceDescribe, UntilUsesTheMediumDate) {
  Rule r = rule(Rule::Frequency::daily);
  r.until = march1At10;
  const std::string text = r.humanDescription();
  // The exact wording of the date is not compared, only its lead-in and year. 10:00 UTC on 1 March
  // falls in 2024 in every time zone, so the year check does not depend on where the test runs.
  EXPECT_TRUE(text.starts_with("Daily until ")) << text;
  EXPECT_NE(text.find("2024"), std::string::npos) << text;
  EXPECT_EQ(text.find("10:00"), std::string::npos) << "no time of day: " << text;
}

TEST(EventRecurrenceJson, EncodesAndDecodes) {
  Rule r = rule(Rule::Frequency::monthly, 2);
  r.byDay = std::vector{WD::monday};
  r.byDayOrdinal = std::vector{OW::nth(-1, WD::friday), OW::every(WD::sunday)};
  r.count = 4;
  r.until = march1At10;
  const auto json = r.toJson();
  // Comparing the dumped text pins key order as well as values. A positioned weekday is an object
  // with one key for its case and its values under "_0" and "_1". The date is spliced in from
  // Platform::toJson, which leaves its encoding to that function. Unlike rule text, JSON keeps
  // count and until side by side.
  EXPECT_EQ(json.dump(),
            R"({"frequency":"MONTHLY","interval":2,"byDay":["MO"],"byDayOrdinal":[{"nth":{"_0":-1,"_1":"FR"}},)"
            R"({"every":{"_0":"SU"}}],"count":4,"until":)" +
                Platform::toJson(march1At10).dump() + "}");
  EXPECT_EQ(EventRecurrence::decode(json), r);

  // Unset fields are left out of the JSON, but the interval is written even when it is 1, because
  // decoding requires it.
  const Rule plain = rule(Rule::Frequency::daily);
  EXPECT_EQ(plain.toJson().dump(), R"({"frequency":"DAILY","interval":1})");
  EXPECT_EQ(EventRecurrence::decode(plain.toJson()), plain);
}

// Several inputs that rule text tolerates are errors here: a missing interval does not become 1,
// and one unknown weekday fails the document where the text parser would skip it. The key gives
// the full path, down to "byDayOrdinal[0].nth._0" for a number sent as text.
TEST(EventRecurrenceJson, RejectsMalformedDocuments) {
  struct Case {
    std::string json;
    std::string key;
    std::string detail;  // empty: not checked
  };
  const std::vector<Case> cases = {
      {R"({"interval":1})", "frequency", ""},
      {R"({"frequency":"HOURLY","interval":1})", "frequency", ""},
      {R"({"frequency":"DAILY"})", "interval", ""},
      {R"({"frequency":"DAILY","interval":1,"byDay":["MO","XX"]})", "byDay[1]", ""},
      {R"({"frequency":"DAILY","interval":1,"byDayOrdinal":[{}]})", "byDayOrdinal[0]",
       "Invalid number of keys found, expected one."},
      {R"({"frequency":"DAILY","interval":1,"byDayOrdinal":[{"every":{"_0":"MO"},"nth":{"_0":1,"_1":"MO"}}]})",
       "byDayOrdinal[0]", "Invalid number of keys found, expected one."},
      {R"({"frequency":"DAILY","interval":1,"byDayOrdinal":[{"nth":{"_0":"1","_1":"MO"}}]})",
       "byDayOrdinal[0].nth._0", ""},
      {R"({"frequency":"DAILY","interval":1,"count":"3"})", "count", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      EventRecurrence::decode(Platform::parseJson(c.json));
      ADD_FAILURE() << "decoded";
    } catch (const Platform::JsonError& error) {
      EXPECT_EQ(error.key(), c.key);
      // The wording is compared only for entries with no case or two cases, which must both give
      // the same message about the number of keys.
      if (!c.detail.empty()) {
        EXPECT_EQ(error.detail(), c.detail);
      }
    }
  }
  // An unknown extra key besides one case name is ignored.
  EXPECT_EQ(OW::decode(Platform::parseJson(R"({"nth":{"_0":2,"_1":"TU"},"other":1})")), OW::nth(2, WD::tuesday));
}

TEST(RRuleText, UTCDatesAndIntegers) {
  EXPECT_EQ(RRuleText::formatUTCDate(march1At10), "20240301T100000Z");
  EXPECT_EQ(RRuleText::parseUTCDate("20240301T100000Z"), march1At10);
  // The last second of a leap day, one second before 1 March 2024 begins at 1709251200.
  EXPECT_EQ(RRuleText::parseUTCDate("20240229T235959Z"), Platform::Date::fromTimeIntervalSince1970(1709251199));
  EXPECT_EQ(RRuleText::parseUTCDate("19000101T000000Z"), Platform::Date::fromTimeIntervalSince1970(-2208988800));
  // The fields are checked against the calendar, not just for shape: 29 February 2023, month 13,
  // day 0, minute 60 and second 60 all fail. The last one has the right length of 16 characters
  // but a sign where a digit belongs, so a length check or a sign-accepting number parser would
  // not be enough.
  for (const char* bad : {"20230229T000000Z", "20241301T000000Z", "20240100T000000Z", "20240301T106000Z",
                          "20240301T100060Z", "20240301t100000Z", "20240301T100000z", "2024030lT100000Z",
                          "20240301T100000Z ", "+0240301T100000Z"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(RRuleText::parseUTCDate(bad));
  }
  // The lowest value needs care, because its magnitude 9223372036854775808 does not fit a positive
  // 64-bit integer. Reading the digits first and negating afterwards would overflow or refuse it.
  EXPECT_EQ(RRuleText::parseInteger("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(RRuleText::parseInteger("+9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  // Includes the first value beyond each bound, which must be refused and not wrapped or clamped.
  // The whole text has to be digits after an optional sign, so 1e3 is not read as 1.
  for (const char* bad : {"", "+", "-", "9223372036854775808", "-9223372036854775809", "1e3", "0x10", " 1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(RRuleText::parseInteger(bad));
  }
}

}  // namespace
}  // namespace ZelCore
