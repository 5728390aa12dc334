/*
 * Checks the search for a rule's next occurrence in two ways. Tables of hand-worked dates go
 * through runCases, which builds the moments, runs the search and compares day starts. Random
 * rules are compared with slow walks that test one day after another: walkWeekly for weekly rules,
 * and walkDays with fallsOn for monthly and yearly ones. In both ways the answer is the start of a
 * day later than the day searched from, or nothing, and the anchor fixes which weeks, months or
 * years an interval selects.
 */
#include "core/Sources/Models/Recurrence.hpp"

#include <gmock/gmock.h>

#include <random>

#include "platform/Base/Calendar.hpp"

namespace {

using Platform::Calendar;
using Platform::Date;
using ZelCore::Recurrence;
using ZelCore::Weekday;
using Frequency = Recurrence::Frequency;
using Position = Recurrence::OrdinalPosition;

// The zone name must be one the platform knows, because the lookup result is dereferenced at once.
// First weekday 1 means Sunday and 2 means Monday.
Calendar calendarIn(const char* zone, int firstWeekday = 1) {
  Calendar calendar(*Platform::TimeZone::fromIdentifier(zone), Platform::Locale("en_US"));
  calendar.setFirstWeekday(firstWeekday);
  return calendar;
}

// Reads the parts in the calendar's own zone. The default is midnight, so for a day whose midnight
// is skipped callers pass noon and take startOfDay.
Date at(const Calendar& calendar, int year, int month, int day, int hour = 0, int minute = 0) {
  Platform::DateComponents components;
  components.year = year;
  components.month = month;
  components.day = day;
  components.hour = hour;
  components.minute = minute;
  return *calendar.dateFrom(components);
}

// Only the start carries an hour, to show that the time of day does not shift the result. runCases
// puts the anchor at noon.
struct OccurrenceCase {
  const char* name;
  Recurrence rule;
  // year, month, day, hour of `date`, then of the anchor, then of the expected day (0 = nothing)
  std::array<int, 4> date;
  std::array<int, 3> anchor;
  std::array<int, 3> expected;
};

Recurrence weekly(std::set<Weekday> days, std::int64_t interval = 1) {
  return Recurrence(Frequency::weekly, interval, std::move(days));
}
Recurrence monthlyDays(std::vector<std::int64_t> days, std::int64_t interval = 1) {
  return Recurrence(Frequency::monthly, interval, {}, Recurrence::MonthlyDayOfMonth{std::move(days)});
}

// A missing result ends the whole table at that case, because ASSERT_TRUE returns from this
// function; a wrong date is recorded and the next case still runs.
void runCases(const Calendar& calendar, const std::vector<OccurrenceCase>& cases) {
  for (const OccurrenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Date date = at(calendar, c.date[0], c.date[1], c.date[2], c.date[3]);
    const Date anchor = at(calendar, c.anchor[0], c.anchor[1], c.anchor[2], 12);
    const auto result = c.rule.nextOccurrence(date, anchor, calendar);
    if (c.expected[0] == 0) {
      EXPECT_FALSE(result.has_value());
    } else {
      ASSERT_TRUE(result.has_value());
      // Noon names the day without depending on whether midnight exists there; startOfDay then
      // gives the moment the search has to return.
      EXPECT_EQ(*result, calendar.startOfDay(at(calendar, c.expected[0], c.expected[1], c.expected[2], 12)));
    }
  }
}

TEST(RecurrenceNextOccurrence, SundayWeeksTable) {
  // Weeks start on Sunday here. The anchor Saturday 1 June 2024 lies in the week of 26 May, week
  // 0. Monday 3 June is in week 1 and is skipped by an interval of 2, 10 June is in week 2, and 24
  // June in week 4. A later anchor counts from the start of its week, so the anchor Wednesday 10
  // July already allows Monday 8 July. Without weekdays the anchor plays no part: 5 June plus two
  // weeks is 19 June.
  const Calendar calendar = calendarIn("Europe/Berlin");
  // Months or years are counted from the anchor's own, whatever its day: an anchor of 20 January
  // with every third month gives 1 April. A monthly day that a month lacks is skipped, so 31 goes
  // from January to March, but a yearly 29 February becomes 1 March in a common year. Day -1 is
  // the last of the month. Days 0 and 40 or month 13 never match, and the search must then end
  // with nothing.
  const std::vector<OccurrenceCase> cases = {
      {"daily every 3", Recurrence(Frequency::daily, 3), {2024, 5, 10, 15}, {2024, 5, 10}, {2024, 5, 13}},
      {"mon+thu from monday", weekly({Weekday::monday, Weekday::thursday}), {2024, 6, 3, 9}, {2024, 6, 3}, {2024, 6, 6}},
      {"mon+thu from thursday", weekly({Weekday::monday, Weekday::thursday}), {2024, 6, 6, 9}, {2024, 6, 3}, {2024, 6, 10}},
      {"every 2nd monday, odd week passed", weekly({Weekday::monday}, 2), {2024, 6, 2, 9}, {2024, 6, 1}, {2024, 6, 10}},
      {"every 2nd monday from odd monday", weekly({Weekday::monday}, 2), {2024, 6, 3, 9}, {2024, 6, 1}, {2024, 6, 10}},
      {"every 2nd monday, even week", weekly({Weekday::monday}, 2), {2024, 6, 10, 9}, {2024, 6, 1}, {2024, 6, 24}},
      {"no weekdays, two weeks", weekly({}, 2), {2024, 6, 5, 14}, {2020, 1, 1}, {2024, 6, 19}},
      {"anchor week later", weekly({Weekday::monday}), {2024, 6, 5, 9}, {2024, 7, 10}, {2024, 7, 8}},
      {"day 31 skips february", monthlyDays({31}), {2024, 1, 31, 9}, {2024, 1, 1}, {2024, 3, 31}},
      {"last day, leap february", monthlyDays({-1}), {2024, 1, 31, 9}, {2024, 1, 1}, {2024, 2, 29}},
      {"last day, common february", monthlyDays({-1}), {2023, 1, 31, 9}, {2023, 1, 1}, {2023, 2, 28}},
      {"15 and 1 before 15", monthlyDays({15, 1}), {2024, 3, 10, 9}, {2024, 3, 1}, {2024, 3, 15}},
      {"15 and 1 after 15", monthlyDays({15, 1}), {2024, 3, 20, 9}, {2024, 3, 1}, {2024, 4, 1}},
      {"same day never returned", monthlyDays({15}), {2024, 3, 15, 10}, {2024, 3, 1}, {2024, 4, 15}},
      {"days out of range", monthlyDays({0, 40}), {2024, 3, 10, 9}, {2024, 3, 1}, {0, 0, 0}},
      {"every 3rd month from january", monthlyDays({1}, 3), {2024, 2, 10, 9}, {2024, 1, 20}, {2024, 4, 1}},
      {"last friday", Recurrence(Frequency::monthly, 1, {}, Recurrence::MonthlyNthWeekday{Position::last, Weekday::friday}),
       {2024, 5, 31, 9}, {2024, 5, 1}, {2024, 6, 28}},
      {"second tuesday every 2 months", Recurrence(Frequency::monthly, 2, {}, Recurrence::MonthlyNthWeekday{Position::second, Weekday::tuesday}),
       {2024, 1, 20, 9}, {2024, 1, 1}, {2024, 3, 12}},
      {"29 february in a common year", Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyDayOfMonth{2, 29}),
       {2023, 1, 1, 9}, {2023, 1, 1}, {2023, 3, 1}},
      {"29 february in a leap year", Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyDayOfMonth{2, 29}),
       {2024, 1, 1, 9}, {2023, 1, 1}, {2024, 2, 29}},
      {"last day of february", Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyDayOfMonth{2, -1}),
       {2023, 3, 1, 9}, {2023, 1, 1}, {2024, 2, 29}},
      {"month 13", Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyDayOfMonth{13, 1}),
       {2023, 3, 1, 9}, {2023, 1, 1}, {0, 0, 0}},
      {"fourth thursday of november", Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyNthWeekday{11, Position::fourth, Weekday::thursday}),
       {2024, 12, 1, 9}, {2024, 1, 1}, {2025, 11, 27}},
      {"every 2 years", Recurrence(Frequency::yearly, 2, {}, std::nullopt, Recurrence::YearlyDayOfMonth{3, 15}),
       {2024, 3, 15, 9}, {2022, 6, 1}, {2026, 3, 15}},
  };
  runCases(calendar, cases);
}

TEST(RecurrenceNextOccurrence, FirstWeekdayDecidesWhichWeekASundayBelongsTo) {
  // With weeks from Sunday, the anchor's week is 2 to 8 June. Sunday 9 June opens week 1 and is
  // skipped, so 16 June in week 2 is the answer.
  const Recurrence everyOtherSunday = weekly({Weekday::sunday}, 2);
  // Anchor Monday 3 June 2024; searching from that Monday.
  runCases(calendarIn("Europe/Berlin", 1),
           {{"weeks from sunday", everyOtherSunday, {2024, 6, 3, 9}, {2024, 6, 3}, {2024, 6, 16}}});
  // With weeks from Monday, the anchor's week runs from 3 to 9 June, so its closing Sunday still
  // belongs to week 0 and qualifies.
  runCases(calendarIn("Europe/Berlin", 2),
           {{"weeks from monday", everyOtherSunday, {2024, 6, 3, 9}, {2024, 6, 3}, {2024, 6, 9}}});
}

TEST(RecurrenceNextOccurrence, DaylightSavingChangesKeepDayStarts) {
  const Calendar berlin = calendarIn("Europe/Berlin");
  const Recurrence daily(Frequency::daily, 1);
  // Autumn: the day of the change has 25 hours.
  const auto afterChange = daily.nextOccurrence(at(berlin, 2024, 10, 27, 15), {}, berlin);
  ASSERT_TRUE(afterChange.has_value());
  EXPECT_EQ(*afterChange, at(berlin, 2024, 10, 28));
  // Adding 24 hours to the start of 27 October would reach only 23:00 on the same day, so the
  // search has to step by calendar days.
  EXPECT_EQ(afterChange->timeIntervalSince(at(berlin, 2024, 10, 27)), 25 * 3600.0);
  runCases(berlin, {{"weekly across spring change", weekly({Weekday::monday}), {2024, 3, 30, 23},
                     {2024, 3, 30}, {2024, 4, 1}}});

  // A zone whose change skipped midnight: that day starts at 01:00.
  const Calendar saoPaulo = calendarIn("America/Sao_Paulo");
  const auto skipped = daily.nextOccurrence(at(saoPaulo, 2018, 11, 3, 10), {}, saoPaulo);
  ASSERT_TRUE(skipped.has_value());
  // The expected moment is taken from noon, because 00:00 does not exist on 4 November in this
  // zone.
  EXPECT_EQ(*skipped, saoPaulo.startOfDay(at(saoPaulo, 2018, 11, 4, 12)));
  EXPECT_EQ(saoPaulo.component(Platform::CalendarComponent::hour, *skipped), 1);
  // Searching on from a day that starts at 01:00 must not carry that hour along: the next day
  // starts at midnight again.
  const auto following = daily.nextOccurrence(*skipped, {}, saoPaulo);
  ASSERT_TRUE(following.has_value());
  EXPECT_EQ(*following, at(saoPaulo, 2018, 11, 5));
}

TEST(RecurrenceNextOccurrence, HugeWeeklyIntervalEndsAtOnce) {
  const Calendar calendar = calendarIn("UTC");
  // Both this rule and the maximal one below would need more time than any day-by-day search could
  // spend, so the answer has to come from jumping over weeks or from the limit of the search
  // window.
  const auto rule = Recurrence::parse("RRULE:FREQ=WEEKLY;INTERVAL=1000000000;BYDAY=MO");
  ASSERT_TRUE(rule.has_value());
  const Date sunday = at(calendar, 2024, 6, 2, 9);
  // The anchor's own week still qualifies; after it the next qualifying week is beyond reach.
  EXPECT_EQ(rule->nextOccurrence(sunday, sunday, calendar), at(calendar, 2024, 6, 3));
  EXPECT_FALSE(rule->nextOccurrence(at(calendar, 2024, 6, 3, 9), sunday, calendar).has_value());
  // An anchor far ahead and a huge interval: the search window still ends the walk.
  const Recurrence maximal(Frequency::weekly, std::numeric_limits<std::int64_t>::max(), {Weekday::monday});
  // The anchor's week in May is already over, so the next match would be the largest 64-bit number
  // of weeks away. Week arithmetic must not overflow into a date that looks valid.
  EXPECT_FALSE(maximal.nextOccurrence(sunday, at(calendar, 2024, 5, 1), calendar).has_value());
}

TEST(RecurrenceDefaultRule, ReadsTheAnchorInTheCalendar) {
  const Calendar calendar = calendarIn("Europe/Berlin");
  using ZelCore::RecurrenceType;
  // Each type takes from the anchor just the parts it needs: the day 31, the month and day 29
  // February, or Wednesday for 5 June 2024. An interval of 0 becomes 1, as in the yearly case.
  EXPECT_EQ(Recurrence::defaultRule(RecurrenceType::monthly, at(calendar, 2024, 1, 31, 12), 1, calendar),
            monthlyDays({31}));
  EXPECT_EQ(Recurrence::defaultRule(RecurrenceType::yearly, at(calendar, 2024, 2, 29, 12), 0, calendar),
            Recurrence(Frequency::yearly, 1, {}, std::nullopt, Recurrence::YearlyDayOfMonth{2, 29}));
  EXPECT_EQ(Recurrence::defaultRule(RecurrenceType::weekly, at(calendar, 2024, 6, 5, 12), 2, calendar),
            weekly({Weekday::wednesday}, 2));
  EXPECT_EQ(Recurrence::defaultRule(RecurrenceType::daily, at(calendar, 2024, 6, 5, 12), 1, calendar),
            Recurrence(Frequency::daily, 1));
}

}  // namespace

namespace {

// The plain day-by-day walk the weekly search must agree with (for intervals small enough to
// walk).
std::optional<Date> walkWeekly(const Recurrence& rule, Date date, Date anchor, const Calendar& calendar) {
  using Component = Platform::CalendarComponent;
  const Date from = calendar.startOfDay(date);
  // Weeks are compared by their first days, so the count below is in whole weeks and follows the
  // calendar's first weekday.
  const Date anchorWeek = calendar.dateInterval(Component::weekOfYear, anchor)->start;
  // Starts on the following day, since the day of the given date is never an answer.
  Date candidate = *calendar.dateByAdding(Component::day, 1, from);
  // The limit is 24 times the interval in weeks, so 168 days for interval 1. It is part of the
  // expected result: when the anchor lies further ahead than that, the walk finds nothing and the
  // search must find nothing too.
  for (std::int64_t i = 0; i < 168 * rule.interval(); ++i) {
    const Date week = calendar.dateInterval(Component::weekOfYear, candidate)->start;
    const int n = *calendar.dateComponents({Component::weekOfYear}, anchorWeek, week).weekOfYear;
    const auto weekday = ZelCore::weekdayFromCalendarWeekday(calendar.component(Component::weekday, candidate));
    // The sign has to be checked as well, because weeks before the anchor can also leave no
    // remainder: -2 % 2 is 0.
    if (n >= 0 && n % rule.interval() == 0 && rule.weeklyDays.contains(*weekday)) {
      return calendar.startOfDay(candidate);
    }
    candidate = *calendar.dateByAdding(Component::day, 1, candidate);
  }
  return std::nullopt;
}

TEST(RecurrenceNextOccurrence, WeeklyJumpsAgreeWithTheDayByDayWalk) {
  // The fixed seed makes a build repeat the same trials, so the trial number in the trace is
  // enough to find a failing rule again.
  std::mt19937 random(7);
  for (const int firstWeekday : {1, 2}) {
    const Calendar calendar = calendarIn("America/New_York", firstWeekday);
    for (int trial = 0; trial < 150; ++trial) {
      std::set<Weekday> days;
      // Seven bits choose the weekdays, and 5 picks entries 0 and 2 of the list. The range 1 to
      // 127 leaves out the empty set, which walkWeekly could never match although the search gives
      // it a date.
      const unsigned mask = 1 + random() % 127;
      for (int d = 0; d < 7; ++d) {
        if ((mask >> d) & 1U) days.insert(ZelCore::allWeekdays[d]);
      }
      const Recurrence rule = weekly(days, 1 + static_cast<int>(random() % 5));
      // Days stop at 28 so that each one exists in whichever month is drawn. The anchor may fall
      // before or after the date, which covers weeks that do not count yet.
      const Date anchor = at(calendar, 2024, 1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28), 12);
      const Date date = at(calendar, 2024, 1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28), 9);
      SCOPED_TRACE(rule.rruleString() + " first weekday " + std::to_string(firstWeekday) + " trial " +
                   std::to_string(trial));
      EXPECT_EQ(rule.nextOccurrence(date, anchor, calendar), walkWeekly(rule, date, anchor, calendar));
    }
  }
}

}  // namespace

namespace {

using Component = Platform::CalendarComponent;

// Whether a monthly or yearly rule falls on the day holding `day`, read from the calendar's own
// components: the rule's description, not its search.
bool fallsOn(const Recurrence& rule, Date day, Date anchor, const Calendar& calendar) {
  const int year = calendar.component(Component::year, day);
  const int month = calendar.component(Component::month, day);
  const int dayOfMonth = calendar.component(Component::day, day);
  const int length = calendar.range(Component::day, Component::month, day)->count();
  const int weekday = calendar.component(Component::weekday, day);
  const int anchorYear = calendar.component(Component::year, anchor);
  const int anchorMonth = calendar.component(Component::month, anchor);
  const auto nth = [&](Position position, Weekday wanted) {
    if (weekday != ZelCore::calendarWeekday(wanted)) return false;
    // The last such weekday has no other a week later in the month. In June with 30 days, Friday
    // 28 gives 35 > 30 and fits, while Friday 21 gives 28 and does not.
    if (position == Position::last) return dayOfMonth + 7 > length;
    // Days 1 to 7 hold the first of each weekday, 8 to 14 the second and so on; for the 12th, 11 /
    // 7 + 1 is 2.
    return (dayOfMonth - 1) / 7 + 1 == ZelCore::rawValue(position);
  };
  if (rule.frequency == Frequency::monthly) {
    // Counts calendar months across year ends: from November 2018 to January 2019 it is 12 - 10 =
    // 2. The rule must carry a monthly pattern, which is dereferenced below.
    const std::int64_t n = (year - anchorYear) * 12 + (month - anchorMonth);
    if (n < 0 || n % rule.interval() != 0) return false;
    if (const auto* pattern = std::get_if<Recurrence::MonthlyNthWeekday>(&*rule.monthly)) {
      return nth(pattern->position, pattern->weekday);
    }
    // Listed days are compared with the real day of the month, so a 31 simply finds no match in a
    // shorter month.
    for (const std::int64_t listed : std::get<Recurrence::MonthlyDayOfMonth>(*rule.monthly).days) {
      if (listed == dayOfMonth || (listed == -1 && dayOfMonth == length)) return true;
    }
    return false;
  }
  const std::int64_t n = year - anchorYear;
  if (n < 0 || n % rule.interval() != 0) return false;
  if (const auto* pattern = std::get_if<Recurrence::YearlyNthWeekday>(&*rule.yearly)) {
    return month == pattern->month && nth(pattern->position, pattern->weekday);
  }
  const auto& pattern = std::get<Recurrence::YearlyDayOfMonth>(*rule.yearly);
  if (pattern.day == -1) return month == pattern.month && dayOfMonth == length;
  // A day the month lacks runs on into the next month (29 February of a common year is 1 March).
  Platform::DateComponents wanted;
  // Looking only at the year of the day is enough for days up to 31: December has 31 days, so
  // running over never reaches the next year. Noon keeps the built date clear of skipped
  // midnights.
  wanted.year = year;
  wanted.month = static_cast<int>(pattern.month);
  wanted.day = static_cast<int>(pattern.day);
  wanted.hour = 12;
  return calendar.isDateInSameDayAs(*calendar.dateFrom(wanted), day);
}

std::optional<Date> walkDays(const Recurrence& rule, Date date, Date anchor, const Calendar& calendar, int days) {
  Date day = calendar.startOfDay(date);
  for (int i = 0; i < days; ++i) {
    // From the start of a day, 36 hours lead to about noon of the next one, even when the day has
    // 23 or 25 hours. Taking startOfDay then gives exactly the next day, with none repeated or
    // left out.
    day = calendar.startOfDay(*calendar.dateByAdding(Component::hour, 36, day));
    if (fallsOn(rule, day, anchor, calendar)) return day;
  }
  return std::nullopt;
}

Recurrence randomMonthlyOrYearly(std::mt19937& random) {
  const auto weekday = ZelCore::allWeekdays[random() % 7];
  const auto position = ZelCore::allOrdinalPositions[random() % 5];
  const auto interval = 1 + static_cast<std::int64_t>(random() % 3);
  switch (random() % 4) {
    case 0: {
      std::vector<std::int64_t> days = {1 + static_cast<std::int64_t>(random() % 31)};
      // Half of the lists get a second day, and a third of those are -1. The second day may be
      // smaller than the first or equal to it, so the search cannot rely on sorted or distinct
      // days.
      if (random() % 2) days.push_back(random() % 3 ? 1 + static_cast<std::int64_t>(random() % 28) : -1);
      return monthlyDays(days, interval);
    }
    case 1:
      return Recurrence(Frequency::monthly, interval, {}, Recurrence::MonthlyNthWeekday{position, weekday});
    case 2: {
      // One draw in eight asks for the last day. The others may be 29 to 31 in a shorter month,
      // which exercises running over into the next one.
      const auto day = random() % 8 ? 1 + static_cast<std::int64_t>(random() % 31) : -1;
      // The drawn interval 1, 2 or 3 becomes 2, 1 or 2, so yearly rules repeat within the three
      // years that walkDays covers.
      return Recurrence(Frequency::yearly, 1 + interval % 2, {}, std::nullopt,
                        Recurrence::YearlyDayOfMonth{1 + static_cast<std::int64_t>(random() % 12), day});
    }
    default:
      return Recurrence(Frequency::yearly, 1 + interval % 2, {}, std::nullopt,
                        Recurrence::YearlyNthWeekday{1 + static_cast<std::int64_t>(random() % 12), position, weekday});
  }
}

// Zones whose changes fall at midnight (São Paulo, Havana, Tehran), on the half hour (Lord Howe),
// far from UTC (Kiritimati) or at an ordinary hour (Berlin), around dates that cross their changes.
TEST(RecurrenceNextOccurrence, RulesAgreeWithTheDayByDayCheckInZonesWithAwkwardChanges) {
  struct Zone {
    const char* name;
    std::array<int, 3> around;  // a day of a change
  };
  const std::vector<Zone> zones = {{"America/Sao_Paulo", {2018, 11, 4}}, {"America/Havana", {2019, 3, 10}},
                                   {"Asia/Tehran", {2019, 3, 22}},       {"Australia/Lord_Howe", {2019, 10, 6}},
                                   {"Pacific/Kiritimati", {2019, 6, 1}},  {"Europe/Berlin", {2019, 3, 31}}};
  std::mt19937 random(11);
  for (const Zone& zone : zones) {
    const Calendar calendar = calendarIn(zone.name, 1 + static_cast<int>(random() % 2));
    const Date change = at(calendar, zone.around[0], zone.around[1], zone.around[2], 12);
    for (int trial = 0; trial < 40; ++trial) {
      const Recurrence rule = randomMonthlyOrYearly(random);
      // Half the trials start within days of the change, the rest anywhere in two years around it.
      const double spread = trial % 2 ? 3 * 86400.0 : 365 * 86400.0;
      // Gives a shift between -spread and +spread in steps of a thousandth: a draw of 500 is -0.5,
      // which is a day and a half back for the three-day spread. Each call draws anew, so date and
      // anchor differ.
      const auto offset = [&] { return (static_cast<double>(random() % 2001) / 1000.0 - 1.0) * spread; };
      const Date date = change.addingTimeInterval(offset());
      // With the three-day spread the two shifts differ by at most six days, so moving the anchor
      // back 40 days keeps it before the date. With the wide spread it may still come later.
      const Date anchor = change.addingTimeInterval(offset() - 40 * 86400.0);
      SCOPED_TRACE(std::string(zone.name) + " " + rule.rruleString() + " trial " + std::to_string(trial));
      EXPECT_EQ(rule.nextOccurrence(date, anchor, calendar), walkDays(rule, date, anchor, calendar, 3 * 366));
      // Every fourth trial also checks a two-week rule in the same zone. When the drawn weekday is
      // Saturday, the set holds just that one day.
      if (trial % 4 == 0) {
        const Recurrence everyOtherWeek = weekly({ZelCore::allWeekdays[random() % 7], Weekday::saturday}, 2);
        EXPECT_EQ(everyOtherWeek.nextOccurrence(date, anchor, calendar),
                  walkWeekly(everyOtherWeek, date, anchor, calendar));
      }
    }
  }
}

}  // namespace
