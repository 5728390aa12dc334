/*
 * Pins the text forms of Recurrence: the RRULE string it writes, the rule text and older
 * bar-separated text it reads, and the English descriptions it shows. The four helpers build rules
 * with a pattern, and each test walks a table of cases against one part of the interface. The
 * expected rules are compared by value, so the tables rest on Recurrence equality. Writing is
 * strict and yields one fixed spelling, while reading is lenient and drops what it cannot use, so
 * most cases in the parsing tables run in one direction only.
 */
#include "core/Sources/Models/Recurrence.hpp"

#include <gmock/gmock.h>

namespace {

using ZelCore::Recurrence;
using ZelCore::Weekday;
using Frequency = Recurrence::Frequency;
using Position = Recurrence::OrdinalPosition;

// Keeps the days in the order given, without sorting. The order matters to callers, because a rule
// built from {15, 1} is compared with what a parse of "15,a,1" yields.
Recurrence monthlyOnDays(std::vector<std::int64_t> days) {
  return Recurrence(Frequency::monthly, 1, {}, Recurrence::MonthlyDayOfMonth{std::move(days)});
}
Recurrence monthlyNth(Position position, Weekday weekday) {
  return Recurrence(Frequency::monthly, 1, {}, Recurrence::MonthlyNthWeekday{position, weekday});
}
// The monthly and yearly patterns are separate constructor arguments, so the monthly one is passed
// as nullopt to reach the yearly one.
Recurrence yearlyDay(std::int64_t month, std::int64_t day) {
  return Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyDayOfMonth{month, day});
}
Recurrence yearlyNth(std::int64_t month, Position position, Weekday weekday) {
  return Recurrence(Frequency::yearly, 1, {}, std::nullopt,
                    Recurrence::YearlyNthWeekday{month, position, weekday});
}

TEST(RecurrenceRRule, WritesAndReadsBack) {
  struct Case {
    Recurrence rule;
    std::string text;
  };
  // The writer leaves out an interval of 1 and sorts weekdays by their two-letter code, not by
  // their place in the week: Monday and Friday come out as FR,MO. Changing that order would change
  // the written text of existing rules even though their meaning stays the same.
  const std::vector<Case> cases = {
      {Recurrence(Frequency::daily, 1), "RRULE:FREQ=DAILY"},
      {Recurrence(Frequency::weekly, 2, {Weekday::monday, Weekday::friday}),
       "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=FR,MO"},
      {Recurrence(Frequency::weekly, 1, {ZelCore::allWeekdays[0], ZelCore::allWeekdays[1],
                                         ZelCore::allWeekdays[2], ZelCore::allWeekdays[3],
                                         ZelCore::allWeekdays[4], ZelCore::allWeekdays[5],
                                         ZelCore::allWeekdays[6]}),
       "RRULE:FREQ=WEEKLY;BYDAY=FR,MO,SA,SU,TH,TU,WE"},
      {Recurrence(Frequency::weekly, 1), "RRULE:FREQ=WEEKLY"},
      {monthlyNth(Position::last, Weekday::friday), "RRULE:FREQ=MONTHLY;BYDAY=FR;BYSETPOS=-1"},
      {monthlyOnDays({-1, 15}), "RRULE:FREQ=MONTHLY;BYMONTHDAY=-1,15"},
      {monthlyOnDays({-1, 5, 20}), "RRULE:FREQ=MONTHLY;BYMONTHDAY=-1,5,20"},
      {yearlyDay(3, 15), "RRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=15"},
      {yearlyNth(11, Position::fourth, Weekday::thursday),
       "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=TH;BYSETPOS=4"},
  };
  // Each case is checked both ways, so a text in this table must be exactly what the writer
  // produces, not merely something the parser accepts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.rule.rruleString(), c.text);
    EXPECT_EQ(Recurrence::parse(c.text), c.rule);
  }
  // What does not survive the text: unsorted day lists, foreign fields, empty lists.
  EXPECT_EQ(monthlyOnDays({20, 5, -1}).rruleString(), "RRULE:FREQ=MONTHLY;BYMONTHDAY=-1,5,20");
  // An empty day list and no pattern at all are different values, but after a trip through text
  // only the plain monthly rule is left.
  EXPECT_EQ(Recurrence::parse(monthlyOnDays({}).rruleString()), Recurrence(Frequency::monthly, 1));
  // Weekdays set on a daily rule are not written, so the text carries just the frequency and the
  // interval.
  Recurrence leftover(Frequency::daily, 3, {Weekday::monday});
  EXPECT_EQ(leftover.rruleString(), "RRULE:FREQ=DAILY;INTERVAL=3");
}

// An empty expected value means the text gives no rule at all, which happens when no usable
// frequency is left. Other unusable parts are dropped and the rest of the rule stands.
TEST(RecurrenceRRule, ParsesLenientlyAndIgnoresWhatItCannotUse) {
  struct Case {
    std::string text;
    std::optional<Recurrence> expected;
  };
  // When a field is repeated the last one counts, even if it is unusable: INTERVAL=3;INTERVAL=x
  // falls back to 1 instead of keeping 3, and FREQ=DAILY;FREQ=HOURLY gives no rule. A monthly
  // BYDAY needs a position from its own prefix or from BYSETPOS; 5MO is no usable position, so it
  // gives way to BYMONTHDAY=3 when that is present. With several weekdays and a BYSETPOS the first
  // usable one is taken. Month and day ranges are not checked, so 13 and 40 pass through.
  const std::vector<Case> cases = {
      {"rrule:freq=weekly;byday=mo,fr", Recurrence(Frequency::weekly, 1, {Weekday::monday, Weekday::friday})},
      {"FREQ=DAILY;INTERVAL=0", Recurrence(Frequency::daily, 1)},
      {"FREQ=DAILY;INTERVAL=x", Recurrence(Frequency::daily, 1)},
      {"FREQ=DAILY;INTERVAL=3;INTERVAL=x", Recurrence(Frequency::daily, 1)},
      {"RRULE:INTERVAL=2", std::nullopt},
      {"FREQ=HOURLY", std::nullopt},
      {"FREQ=HOURLY;FREQ=DAILY", Recurrence(Frequency::daily, 1)},
      {"FREQ=DAILY;FREQ=HOURLY", std::nullopt},
      {"", std::nullopt},
      {"FREQ=DAILY;COUNT=5", Recurrence(Frequency::daily, 1)},
      {"FREQ=DAILY;", Recurrence(Frequency::daily, 1)},
      {"  FREQ=DAILY\n", Recurrence(Frequency::daily, 1)},
      {"FREQ =DAILY", std::nullopt},
      {"FREQ=WEEKLY;BYDAY=1MO,TU,XX", Recurrence(Frequency::weekly, 1, {Weekday::tuesday})},
      {"FREQ=MONTHLY;BYDAY=-1FR", monthlyNth(Position::last, Weekday::friday)},
      {"FREQ=MONTHLY;BYDAY=+2mo", monthlyNth(Position::second, Weekday::monday)},
      {"FREQ=MONTHLY;BYDAY=FR;BYSETPOS=-1", monthlyNth(Position::last, Weekday::friday)},
      {"FREQ=MONTHLY;BYDAY=FR", Recurrence(Frequency::monthly, 1)},
      {"FREQ=MONTHLY;BYDAY=5MO", Recurrence(Frequency::monthly, 1)},
      {"FREQ=MONTHLY;BYDAY=MO,WE;BYSETPOS=2", monthlyNth(Position::second, Weekday::monday)},
      {"FREQ=MONTHLY;BYDAY=5MO;BYMONTHDAY=3", monthlyOnDays({3})},
      {"FREQ=MONTHLY;BYMONTHDAY=15,a,1", monthlyOnDays({15, 1})},
      {"FREQ=YEARLY;BYMONTH=7", yearlyDay(7, 1)},
      {"FREQ=YEARLY;BYMONTH=13;BYMONTHDAY=40", yearlyDay(13, 40)},
      {"FREQ=YEARLY;BYMONTHDAY=4", Recurrence(Frequency::yearly, 1)},
      {"FREQ=YEARLY;BYMONTH=11;BYDAY=4TH", yearlyNth(11, Position::fourth, Weekday::thursday)},
      {"FREQ=WEEKLY;INTERVAL=1000000000;BYDAY=MO", Recurrence(Frequency::weekly, 1000000000, {Weekday::monday})},
      {"Freq=Daily;Interval=2", Recurrence(Frequency::daily, 2)},
      {"FREQ=WEEKLY;;BYDAY=mo,,FR;", Recurrence(Frequency::weekly, 1, {Weekday::monday, Weekday::friday})},
      {"FREQ=WEEKLY;BYDAY=MO;BYDAY=TU", Recurrence(Frequency::weekly, 1, {Weekday::tuesday})},
      {"FREQ=MONTHLY;BYDAY=,fr,MO;BYSETPOS=-1", monthlyNth(Position::last, Weekday::friday)},
      {"FREQ=MONTHLY;BYMONTHDAY=3;BYMONTHDAY=,7,", monthlyOnDays({7})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Recurrence::parse(c.text), c.expected);
  }
}

TEST(RecurrenceStoredText, ReadsRuleTextAndLegacyBarText) {
  struct Case {
    std::optional<std::string> text;
    std::optional<Recurrence> expected;
  };
  // Bar text splits into frequency, interval and values, and empty pieces vanish:
  // "weekly||2|Friday" reads as interval 2 on Friday. A fourth piece makes the values unusable,
  // yet the frequency and interval are kept. Unlike rule text, the frequency here is
  // case-sensitive and a bad interval rejects the whole text instead of becoming 1.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"weekly|1|Monday,Wednesday", Recurrence(Frequency::weekly, 1, {Weekday::monday, Weekday::wednesday})},
      {"weekly|x|Monday", std::nullopt},
      {"Weekly|1|Monday", std::nullopt},
      {"daily|3", Recurrence(Frequency::daily, 3)},
      {"daily", std::nullopt},
      {"weekly||2|Friday", Recurrence(Frequency::weekly, 2, {Weekday::friday})},
      {"weekly|2|Friday|Monday", Recurrence(Frequency::weekly, 2)},
      {"monthly|1|15,,1", monthlyOnDays({15, 1})},
      {"freq=daily", Recurrence(Frequency::daily, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("<absent>"));
    // The view points into the string held by the case, which lives in the table for the whole
    // loop, so nothing dangles during the call.
    const auto view = c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
    EXPECT_EQ(Recurrence::fromStoredText(view), c.expected);
  }
}

TEST(RecurrenceDescriptions, SummaryAndFullDescription) {
  EXPECT_EQ(Recurrence(Frequency::monthly, 1).summary(), "Every month");
  EXPECT_EQ(Recurrence(Frequency::weekly, 3).summary(), "Every 3 weeks");
  EXPECT_EQ(Recurrence(Frequency::yearly, 2).summary(), "Every 2 years");
  struct Case {
    Recurrence rule;
    std::optional<std::string> text;
  };
  // Weekday names follow the same order as the written codes, and month days are sorted with -1
  // first, shown as "the last day". A rule without a usable pattern has no description rather than
  // an empty one. Month 13 has no name, so the word "Month" stands in its place and the 1 after it
  // is the day.
  const std::vector<Case> cases = {
      {Recurrence(Frequency::daily, 1), std::nullopt},
      {Recurrence(Frequency::weekly, 1), std::nullopt},
      {Recurrence(Frequency::weekly, 1, {Weekday::monday, Weekday::wednesday, Weekday::friday}),
       "on Fri, Mon, Wed"},
      {monthlyNth(Position::last, Weekday::friday), "on the Last Friday"},
      {monthlyOnDays({15, 1, -1}), "on the last day, 1, 15"},
      {monthlyOnDays({}), std::nullopt},
      {yearlyNth(11, Position::fourth, Weekday::thursday), "on the Fourth Thursday of November"},
      {yearlyDay(2, -1), "on the last day of February"},
      {yearlyDay(3, 15), "on March 15"},
      {yearlyDay(13, 1), "on Month 1"},
      {Recurrence(Frequency::yearly, 1), std::nullopt},
  };
  for (const Case& c : cases) {
    // The expected text may be absent, so the rule's own RRULE string names the case in a failure.
    SCOPED_TRACE(c.rule.rruleString());
    EXPECT_EQ(c.rule.fullDescription(), c.text);
  }
}

}  // namespace
