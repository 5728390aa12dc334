/*
 * Checks the JSON forms of a recurrence rule and the limits its fields keep. Encoding writes the
 * same rule twice, once under frequency, interval, weeklyDays and monthly or yearly, and once as
 * the legacy triple of type, periodicity and days. Decoding goes by frequency when it has a value
 * and turns to the triple otherwise; fromLegacy converts such a triple and fills gaps from today's
 * month and day. Malformed input raises a JsonError that names the key path.
 */
#include "core/Sources/Models/Recurrence.hpp"

#include <gmock/gmock.h>

#include "platform/Base/Json.hpp"

namespace {

using Platform::Json;
using ZelCore::Recurrence;
using ZelCore::RecurrenceType;
using ZelCore::Weekday;
using Frequency = Recurrence::Frequency;

std::vector<std::string> ruleKeys(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

// The floor of one holds in the constructor, the setter and weeklyRule alike. Weekdays form a set,
// so a repeated Monday counts once.
TEST(RecurrenceRule, IntervalIsNeverBelowOne) {
  Recurrence rule(Frequency::daily, 0);
  EXPECT_EQ(rule.interval(), 1);
  rule.setInterval(-5);
  EXPECT_EQ(rule.interval(), 1);
  rule.setInterval(7);
  EXPECT_EQ(rule.interval(), 7);
  EXPECT_EQ(Recurrence::weeklyRule({Weekday::monday, Weekday::monday}, 0),
            Recurrence(Frequency::weekly, 1, {Weekday::monday}));
}

TEST(RecurrenceRule, EqualityAndHashCoverLeftoverPatterns) {
  const Recurrence weekly(Frequency::weekly, 1, {Weekday::monday, Weekday::friday});
  Recurrence leftover = weekly;
  // A monthly pattern on a weekly rule does not reach the RRULE text, yet it still makes the two
  // rules unequal.
  leftover.monthly = Recurrence::MonthlyDayOfMonth{{1}};
  EXPECT_NE(weekly, leftover);
  EXPECT_EQ(weekly.rruleString(), leftover.rruleString());
  // Month days are a list whose order counts, unlike the weekday set, where the order given
  // changes neither equality nor hash.
  const Recurrence a(Frequency::monthly, 1, {}, Recurrence::MonthlyDayOfMonth{{1, 15}});
  const Recurrence b(Frequency::monthly, 1, {}, Recurrence::MonthlyDayOfMonth{{15, 1}});
  EXPECT_NE(a, b);
  EXPECT_EQ(std::hash<Recurrence>{}(Recurrence(Frequency::weekly, 1, {Weekday::friday, Weekday::monday})),
            std::hash<Recurrence>{}(weekly));
}

TEST(RecurrenceJson, EncodesCurrentAndLegacyKeys) {
  struct Case {
    const char* name;
    Recurrence rule;
    Json expected;
  };
  // Legacy days are sorted as text, which puts Friday before Monday and turns the days 15, -1, 2
  // into -1, 15, 2. In 12--1Friday the month 12 and a hyphen come before position -1 and the
  // weekday. A yearly day has its month padded to two digits, as in 03-15.
  const std::vector<Case> cases = {
      {"weekly", Recurrence(Frequency::weekly, 2, {Weekday::monday, Weekday::friday}),
       Json::parse(R"({"frequency":"weekly","interval":2,"weeklyDays":["Monday","Friday"],
                       "type":"weekly","periodicity":2,"days":["Friday","Monday"]})")},
      {"monthly days", Recurrence(Frequency::monthly, 1, {}, Recurrence::MonthlyDayOfMonth{{15, -1, 2}}),
       Json::parse(R"({"frequency":"monthly","interval":1,"weeklyDays":[],
                       "monthly":{"dayOfMonth":{"_0":[15,-1,2]}},
                       "type":"monthly","periodicity":1,"days":["-1","15","2"]})")},
      {"monthly nth", Recurrence(Frequency::monthly, 1, {}, Recurrence::MonthlyNthWeekday{Recurrence::OrdinalPosition::last, Weekday::friday}),
       Json::parse(R"({"frequency":"monthly","interval":1,"weeklyDays":[],
                       "monthly":{"nthWeekday":{"position":-1,"weekday":"Friday"}},
                       "type":"monthly","periodicity":1,"days":["-1Friday"]})")},
      {"yearly nth", Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyNthWeekday{12, Recurrence::OrdinalPosition::last, Weekday::friday}),
       Json::parse(R"({"frequency":"yearly","interval":1,"weeklyDays":[],
                       "yearly":{"nthWeekday":{"month":12,"position":-1,"weekday":"Friday"}},
                       "type":"yearly","periodicity":1,"days":["12--1Friday"]})")},
      {"yearly day", Recurrence(Frequency::yearly, 3, {}, std::nullopt, Recurrence::YearlyDayOfMonth{3, 15}),
       Json::parse(R"({"frequency":"yearly","interval":3,"weeklyDays":[],
                       "yearly":{"dayOfMonth":{"month":3,"day":15}},
                       "type":"yearly","periodicity":3,"days":["03-15"]})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json json = c.rule.toJson();
    EXPECT_EQ(ruleKeys(json), ruleKeys(c.expected));
    Json comparable = json;
    comparable["weeklyDays"] = c.expected["weeklyDays"];  // the set's order is not fixed
    EXPECT_EQ(comparable, c.expected);
    // Copying the expected weeklyDays took them out of the comparison, so this round trip is what
    // checks which days were written.
    EXPECT_EQ(Recurrence::decode(json), c.rule);
  }
}

TEST(RecurrenceJson, DecodesCurrentAndLegacyForms) {
  const auto decode = [](const char* text) { return Recurrence::decode(Json::parse(text)); };
  EXPECT_EQ(decode(R"({"frequency":"weekly","interval":0,"weeklyDays":["Monday","Monday"]})"),
            Recurrence(Frequency::weekly, 1, {Weekday::monday}));
  EXPECT_EQ(decode(R"({"frequency":"daily"})"), Recurrence(Frequency::daily, 1));
  // Once frequency has a value the legacy keys are not consulted, so even values of the wrong kind
  // in them cause no error.
  EXPECT_EQ(decode(R"({"frequency":"daily","type":"nonsense","periodicity":"x"})"),
            Recurrence(Frequency::daily, 1));
  // Unknown legacy days are dropped, here monday in lower case and x, whereas an unknown name in
  // weeklyDays is an error.
  EXPECT_EQ(decode(R"({"type":"weekly","periodicity":2,"days":["Monday","monday","x"]})"),
            Recurrence(Frequency::weekly, 2, {Weekday::monday}));
  // A null frequency counts as absent, so the legacy type decides.
  EXPECT_EQ(decode(R"({"frequency":null,"type":"daily"})"), Recurrence(Frequency::daily, 1));
}

TEST(RecurrenceJson, LegacyTripleFillsInToday) {
  const auto legacy = [](RecurrenceType type, std::vector<std::string> days) {
    return Recurrence::fromLegacy(type, 1, days, 6, 9);  // today: 9 June
  };
  // 1Monday is not a plain number, which leaves no usable day, so today's 9 is taken.
  EXPECT_EQ(legacy(RecurrenceType::monthly, {"1Monday"}).monthly,
            Recurrence::MonthlyPattern(Recurrence::MonthlyDayOfMonth{{9}}));
  // A leading plus is accepted and unreadable entries are skipped. Two good entries remain, so
  // today is not added.
  EXPECT_EQ(legacy(RecurrenceType::monthly, {"+5", "-1", "x", ""}).monthly,
            Recurrence::MonthlyPattern(Recurrence::MonthlyDayOfMonth{{5, -1}}));
  EXPECT_EQ(legacy(RecurrenceType::yearly, {"03-15", "07-01"}).yearly,
            Recurrence::YearlyPattern(Recurrence::YearlyDayOfMonth{3, 15}));
  // The second hyphen is not read as a minus sign, so the day is 1.
  EXPECT_EQ(legacy(RecurrenceType::yearly, {"12--1"}).yearly,
            Recurrence::YearlyPattern(Recurrence::YearlyDayOfMonth{12, 1}));
  // Three parts do not fit the month-day form, so today's 9 June is used, as for an empty list.
  EXPECT_EQ(legacy(RecurrenceType::yearly, {"2024-03-15"}).yearly,
            Recurrence::YearlyPattern(Recurrence::YearlyDayOfMonth{6, 9}));
  EXPECT_EQ(legacy(RecurrenceType::yearly, {}).yearly,
            Recurrence::YearlyPattern(Recurrence::YearlyDayOfMonth{6, 9}));
  EXPECT_EQ(Recurrence::fromLegacy(RecurrenceType::daily, 0, {}), Recurrence(Frequency::daily, 1));
}

TEST(RecurrenceJson, RejectsMalformedObjects) {
  struct Case {
    const char* text;
    std::string key;
    std::string detail;
  };
  // The expected key is the full path to the bad value, with list positions in brackets. A monthly
  // object must hold exactly one alternative, so two and none fail alike. With neither frequency
  // nor type the error names type. An empty detail here means that the detail is not compared.
  const std::vector<Case> cases = {
      {R"({"periodicity":2})", "type", ""},
      {R"({"type":"hourly"})", "type", ""},
      {R"({"frequency":"hourly"})", "frequency", ""},
      {R"({"frequency":"weekly","weeklyDays":["Someday"]})", "weeklyDays[0]", ""},
      {R"({"frequency":"weekly","interval":"2"})", "interval", ""},
      {R"({"frequency":"monthly","monthly":{"dayOfMonth":{"_0":[1]},"nthWeekday":{"position":1,"weekday":"Monday"}}})",
       "monthly", "Invalid number of keys found, expected one."},
      {R"({"frequency":"monthly","monthly":{}})", "monthly",
       "Invalid number of keys found, expected one."},
      {R"({"frequency":"monthly","monthly":{"nthWeekday":{"position":5,"weekday":"Monday"}}})",
       "monthly.nthWeekday.position", ""},
      {R"({"frequency":"yearly","yearly":{"dayOfMonth":{"month":3}}})", "yearly.dayOfMonth.day", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Recurrence::decode(Json::parse(c.text));
      ADD_FAILURE() << "decoded";
    } catch (const Platform::JsonError& error) {
      EXPECT_EQ(error.key(), c.key);
      if (!c.detail.empty()) {
        EXPECT_EQ(error.detail(), c.detail);
      }
    }
  }
}

}  // namespace
