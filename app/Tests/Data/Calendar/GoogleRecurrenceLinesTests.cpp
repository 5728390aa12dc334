/*
 * Two tables drive these tests: one of recurrence lines that are cut short before an occurrence,
 * one of rule lines that must be refused. The first compares the whole list that cutBefore
 * returns, so order, untouched lines and the spelling of the kept parts all count, and then puts
 * the expected list through check. The second gives the same bad lines to both functions, since a
 * rule refused by one has to be refused by the other. The tests share no state.
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleRecurrenceLines.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"

namespace Vorna {
namespace {

using CalendarTesting::utc;
using Lines = std::vector<std::string>;

TEST(GoogleRecurrenceLines, ACutEndsEachRuleBeforeTheOccurrenceAndKeepsEverythingElse) {
  struct Row {
    const char* name;
    Lines lines;
    Platform::Date start;
    // Chooses the form of UNTIL. When false it is a UTC time one whole second before the start, so
    // 09:00:00 gives T085959Z; when true it is a bare date one day earlier, so 1 March 2027 gives
    // 20270228.
    bool allDay;
    Lines cut;
  };
  const std::vector<Row> rows{
      {"a count becomes the second before a 09:00 UTC start", {"RRULE:FREQ=DAILY;COUNT=10"}, utc(2027, 1, 5, 9), false,
       {"RRULE:FREQ=DAILY;UNTIL=20270105T085959Z"}},
      {"the other parts stay as written, an old end goes",
       {"RRULE:FREQ=MONTHLY;BYDAY=MO,TU;BYSETPOS=-1;UNTIL=20280101T000000Z;WKST=SU"}, utc(2027, 3, 31, 9), false,
       {"RRULE:FREQ=MONTHLY;BYDAY=MO,TU;BYSETPOS=-1;WKST=SU;UNTIL=20270331T085959Z"}},
      {"names in any case; the month day stays", {"rrule:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=1;count=3"},
       utc(2028, 3, 1, 14, 30), false, {"RRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=1;UNTIL=20280301T142959Z"}},
      {"a start at midnight UTC ends on the day before", {"RRULE:FREQ=WEEKLY"}, utc(2027, 1, 1), false,
       {"RRULE:FREQ=WEEKLY;UNTIL=20261231T235959Z"}},
      {"a part of a second still ends before the start", {"RRULE:FREQ=DAILY"},
       utc(2027, 1, 5, 9).addingTimeInterval(0.5), false, {"RRULE:FREQ=DAILY;UNTIL=20270105T085959Z"}},
      {"a series of whole days ends on the date before the occurrence's day",
       {"RRULE:FREQ=MONTHLY;BYMONTHDAY=1;COUNT=12"}, utc(2027, 3, 1, 12), true,
       {"RRULE:FREQ=MONTHLY;BYMONTHDAY=1;UNTIL=20270228"}},
      {"empty parts are dropped", {"RRULE:FREQ=DAILY;;INTERVAL=2;"}, utc(2027, 1, 5, 9), false,
       {"RRULE:FREQ=DAILY;INTERVAL=2;UNTIL=20270105T085959Z"}},
      {"other lines pass unchanged, in their place",
       {"EXDATE;TZID=Europe/Berlin:20270106T100000", "RRULE:FREQ=DAILY;COUNT=3", "RDATE:20270201T090000Z", "X-ODD"},
       utc(2027, 1, 5, 9), false,
       {"EXDATE;TZID=Europe/Berlin:20270106T100000", "RRULE:FREQ=DAILY;UNTIL=20270105T085959Z",
        "RDATE:20270201T090000Z", "X-ODD"}},
      {"no lines, no cut", {}, utc(2027, 1, 5, 9), false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GoogleRecurrenceLines::cutBefore(row.lines, row.start, row.allDay), row.cut);
    // The cut equals row.cut by now, so this shows that cutting leaves lines which check accepts,
    // the empty list included.
    EXPECT_NO_THROW(GoogleRecurrenceLines::check(row.cut));
  }
}

TEST(GoogleRecurrenceLines, ARuleLibicalWouldReadOtherwiseIsNeverSent) {
  const std::vector<Lines> refused{{"RRULE:FREQ=SOMETIMES"},
                                   {"RRULE:COUNT=3"},
                                   {"EXDATE:20270106T090000Z", "RRULE:FREQ=DAILY;BYDAY=XX"},
                                   {"RRULE:"}};
  for (const Lines& lines : refused) {
    // The rule is the last line of each list, so the trace names the rule at fault even where an
    // EXDATE stands before it.
    SCOPED_TRACE(lines.back());
    try {
      (void)GoogleRecurrenceLines::cutBefore(lines, utc(2027, 1, 5, 9), false);
      // Reached only if cutBefore returned. Without it a missing exception would skip the catch
      // block and the row would pass.
      ADD_FAILURE() << "cut";
    } catch (const GoogleCalendarError& error) {
      EXPECT_EQ(error.errorCase(), GoogleCalendarError::Case::invalidRecurrenceRule);
    }
    EXPECT_THROW(GoogleRecurrenceLines::check(lines), GoogleCalendarError);
  }
  // Only rule lines are judged.
  EXPECT_NO_THROW(GoogleRecurrenceLines::check({"EXDATE:not a date", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE"}));
}

}  // namespace
}  // namespace Vorna
