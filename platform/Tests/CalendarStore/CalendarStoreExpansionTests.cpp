/*
 * Checks how a recurring event is expanded into occurrences inside a time window. One table holds
 * cases worked out by hand, with moved, cancelled and excluded instances, all-day events and
 * windows that touch an event's edge. Two further tests generate many plain rules and compare the
 * store's starts with libical's own expansion of the same text. The last test checks that visiting
 * events gives the same values as querying them, and that an occurrence kept from a visit can be
 * edited alone. Each generated case has its own calendar, so that a query can be limited to it
 * although all cases share one store.
 */
#include <gtest/gtest.h>

#include <libical/ical.h>

#include <vector>

#include "platform/Tests/CalendarStore/CalendarStoreFixture.hpp"

namespace Platform::Testing {
namespace {

// One occurrence the store should return, with all times in UTC.
struct Expected {
  Date start, end;
  // The time the rule gave this instance, which also names it. It stays the same when an override
  // moves the instance: one moved from 18 November to 12 November still has the 18th here.
  Date occurrenceDate;
  // True for an occurrence that comes from a component with RECURRENCE-ID, including one that is
  // cancelled or whose series is not in the file.
  bool isDetached;
};

// A file body, the window to ask for, and the occurrences expected in it, in the order the store
// returns them.
struct ExpansionCase {
  const char* name;
  std::string body;  // VEVENTs of one file
  // An event belongs to the window if it overlaps it. One that ends exactly at the start is left
  // out, but an event of no length at the start is in.
  Date from, to;
  // The excluded or moved instances of a series leave no entry here. With COUNT=4 from 1 May and
  // an EXDATE on 2 May, the 1st, 3rd and 4th remain; the 5th is not added to make up for the gap.
  std::vector<Expected> expected;
};

// Times are UTC; Berlin is UTC+1 in winter and UTC+2 from 31 March to 27 October 2024.
std::vector<ExpansionCase> expansionCases() {
  // Offsets explain most of the hours below. A 09:00 Berlin meeting is 08:00 UTC on 28 March and
  // 07:00 on 4 April, since the local time is what repeats. An all-day 29 February runs from 23:00
  // UTC on the 28th to 22:59:59 on the 29th. In the INTERVAL=7 case 37086 hours are 5298 steps of
  // 7, which gives 06:00 on 25 March; the next step, 13:00, is past the window.
  return {
      {"weekly BYDAY across the March change keeps 09:00 local",
       "BEGIN:VEVENT\r\nUID:w1\r\nDTSTART;TZID=Europe/Berlin:20240321T090000\r\nDTEND;TZID=Europe/Berlin:20240321T100000\r\n"
       "RRULE:FREQ=WEEKLY;BYDAY=TH;COUNT=3\r\nSUMMARY:Standup\r\nEND:VEVENT\r\n",
       utc(2024, 3, 1), utc(2024, 5, 1),
       {{utc(2024, 3, 21, 8), utc(2024, 3, 21, 9), utc(2024, 3, 21, 8), false},
        {utc(2024, 3, 28, 8), utc(2024, 3, 28, 9), utc(2024, 3, 28, 8), false},
        {utc(2024, 4, 4, 7), utc(2024, 4, 4, 8), utc(2024, 4, 4, 7), false}}},
      {"open weekly rule across the October change, window far from the start",
       "BEGIN:VEVENT\r\nUID:w2\r\nDTSTART;TZID=Europe/Berlin:20230105T090000\r\nDTEND;TZID=Europe/Berlin:20230105T100000\r\n"
       "RRULE:FREQ=WEEKLY;BYDAY=TH\r\nEND:VEVENT\r\n",
       utc(2024, 10, 21), utc(2024, 11, 4),
       {{utc(2024, 10, 24, 7), utc(2024, 10, 24, 8), utc(2024, 10, 24, 7), false},
        {utc(2024, 10, 31, 8), utc(2024, 10, 31, 9), utc(2024, 10, 31, 8), false}}},
      {"COUNT with an EXDATE: the excluded instance still counts",
       "BEGIN:VEVENT\r\nUID:c1\r\nDTSTART;TZID=Europe/Berlin:20240501T100000\r\nDURATION:PT1H\r\n"
       "RRULE:FREQ=DAILY;COUNT=4\r\nEXDATE;TZID=Europe/Berlin:20240502T100000\r\nEND:VEVENT\r\n",
       utc(2024, 4, 1), utc(2024, 6, 1),
       {{utc(2024, 5, 1, 8), utc(2024, 5, 1, 9), utc(2024, 5, 1, 8), false},
        {utc(2024, 5, 3, 8), utc(2024, 5, 3, 9), utc(2024, 5, 3, 8), false},
        {utc(2024, 5, 4, 8), utc(2024, 5, 4, 9), utc(2024, 5, 4, 8), false}}},
      {"UNTIL in UTC against a TZID start is inclusive",
       "BEGIN:VEVENT\r\nUID:u1\r\nDTSTART;TZID=Europe/Berlin:20240601T090000\r\nDTEND;TZID=Europe/Berlin:20240601T093000\r\n"
       "RRULE:FREQ=DAILY;UNTIL=20240603T070000Z\r\nEND:VEVENT\r\n",
       utc(2024, 5, 1), utc(2024, 7, 1),
       {{utc(2024, 6, 1, 7), utc(2024, 6, 1, 7, 30), utc(2024, 6, 1, 7), false},
        {utc(2024, 6, 2, 7), utc(2024, 6, 2, 7, 30), utc(2024, 6, 2, 7), false},
        {utc(2024, 6, 3, 7), utc(2024, 6, 3, 7, 30), utc(2024, 6, 3, 7), false}}},
      {"all-day yearly on 29 February appears in leap years only, ending 23:59:59",
       "BEGIN:VEVENT\r\nUID:l1\r\nDTSTART;VALUE=DATE:20240229\r\nDTEND;VALUE=DATE:20240301\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n",
       utc(2024, 1, 1), utc(2029, 1, 1),
       {{utc(2024, 2, 28, 23), utc(2024, 2, 29, 22, 59, 59), utc(2024, 2, 28, 23), false},
        {utc(2028, 2, 28, 23), utc(2028, 2, 29, 22, 59, 59), utc(2028, 2, 28, 23), false}}},
      // DTSTART is always the first occurrence, whatever the rule says; a rule that ends before it
      // adds nothing.
      {"UNTIL before DTSTART: DTSTART once",
       "BEGIN:VEVENT\r\nUID:b1\r\nDTSTART:20240902T100000Z\r\nDTEND:20240902T110000Z\r\n"
       "RRULE:FREQ=DAILY;UNTIL=20240801T000000Z\r\nEND:VEVENT\r\n",
       utc(2024, 7, 1), utc(2024, 10, 1), {{utc(2024, 9, 2, 10), utc(2024, 9, 2, 11), utc(2024, 9, 2, 10), false}}},
      {"UNTIL before a TZID DTSTART, weekly with BYDAY: DTSTART once",
       "BEGIN:VEVENT\r\nUID:b2\r\nDTSTART;TZID=Europe/Berlin:20240902T090000\r\nDTEND;TZID=Europe/Berlin:20240902T100000\r\n"
       "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20240902T060000Z\r\nEND:VEVENT\r\n",
       utc(2024, 8, 1), utc(2024, 10, 1), {{utc(2024, 9, 2, 7), utc(2024, 9, 2, 8), utc(2024, 9, 2, 7), false}}},
      {"all-day with a DATE UNTIL the day before: the day once",
       "BEGIN:VEVENT\r\nUID:b3\r\nDTSTART;VALUE=DATE:20240905\r\nDTEND;VALUE=DATE:20240906\r\n"
       "RRULE:FREQ=WEEKLY;UNTIL=20240904\r\nEND:VEVENT\r\n",
       utc(2024, 8, 1), utc(2024, 10, 1), {{utc(2024, 9, 4, 22), utc(2024, 9, 5, 21, 59, 59), utc(2024, 9, 4, 22), false}}},
      {"UNTIL before DTSTART with an RDATE: DTSTART and the RDATE",
       "BEGIN:VEVENT\r\nUID:b4\r\nDTSTART:20240902T100000Z\r\nDTEND:20240902T110000Z\r\n"
       "RRULE:FREQ=DAILY;UNTIL=20240101T000000Z\r\nRDATE:20240910T100000Z\r\nEND:VEVENT\r\n",
       utc(2024, 7, 1), utc(2024, 10, 1),
       {{utc(2024, 9, 2, 10), utc(2024, 9, 2, 11), utc(2024, 9, 2, 10), false},
        {utc(2024, 9, 10, 10), utc(2024, 9, 10, 11), utc(2024, 9, 10, 10), false}}},
      {"DTSTART not matching BYDAY is still the first occurrence",
       "BEGIN:VEVENT\r\nUID:d1\r\nDTSTART:20240902T100000Z\r\nDTEND:20240902T110000Z\r\n"
       "RRULE:FREQ=WEEKLY;BYDAY=WE;UNTIL=20240912T000000Z\r\nEND:VEVENT\r\n",
       utc(2024, 9, 1), utc(2024, 10, 1),
       {{utc(2024, 9, 2, 10), utc(2024, 9, 2, 11), utc(2024, 9, 2, 10), false},
        {utc(2024, 9, 4, 10), utc(2024, 9, 4, 11), utc(2024, 9, 4, 10), false},
        {utc(2024, 9, 11, 10), utc(2024, 9, 11, 11), utc(2024, 9, 11, 10), false}}},
      {"a counted rule whose DTSTART is not one of its days counts its days after it",
       "BEGIN:VEVENT\r\nUID:d2\r\nDTSTART:20240902T100000Z\r\nDTEND:20240902T110000Z\r\n"
       "RRULE:FREQ=WEEKLY;BYDAY=WE;COUNT=2\r\nEND:VEVENT\r\n",
       utc(2024, 9, 1), utc(2024, 10, 1),
       {{utc(2024, 9, 2, 10), utc(2024, 9, 2, 11), utc(2024, 9, 2, 10), false},
        {utc(2024, 9, 4, 10), utc(2024, 9, 4, 11), utc(2024, 9, 4, 10), false},
        {utc(2024, 9, 11, 10), utc(2024, 9, 11, 11), utc(2024, 9, 11, 10), false}}},
      {"a counted all-day weekly rule across the March change keeps whole local days",
       "BEGIN:VEVENT\r\nUID:a2\r\nDTSTART;VALUE=DATE:20240324\r\nDTEND;VALUE=DATE:20240325\r\n"
       "RRULE:FREQ=WEEKLY;COUNT=3\r\nEND:VEVENT\r\n",
       utc(2024, 3, 1), utc(2024, 5, 1),
       {{utc(2024, 3, 23, 23), utc(2024, 3, 24, 22, 59, 59), utc(2024, 3, 23, 23), false},
        {utc(2024, 3, 30, 23), utc(2024, 3, 31, 21, 59, 59), utc(2024, 3, 30, 23), false},
        {utc(2024, 4, 6, 22), utc(2024, 4, 7, 21, 59, 59), utc(2024, 4, 6, 22), false}}},
      {"RDATEs with and without PERIOD",
       "BEGIN:VEVENT\r\nUID:r1\r\nDTSTART:20240701T100000Z\r\nDTEND:20240701T110000Z\r\nRDATE:20240703T100000Z\r\n"
       "RDATE;VALUE=PERIOD:20240705T120000Z/PT30M\r\nEND:VEVENT\r\n",
       utc(2024, 6, 1), utc(2024, 8, 1),
       {{utc(2024, 7, 1, 10), utc(2024, 7, 1, 11), utc(2024, 7, 1, 10), false},
        {utc(2024, 7, 3, 10), utc(2024, 7, 3, 11), utc(2024, 7, 3, 10), false},
        {utc(2024, 7, 5, 12), utc(2024, 7, 5, 12, 30), utc(2024, 7, 5, 12), false}}},
      {"a DATE-valued EXDATE removes that day's instance of a timed series",
       "BEGIN:VEVENT\r\nUID:x1\r\nDTSTART;TZID=Europe/Berlin:20240801T090000\r\nDTEND;TZID=Europe/Berlin:20240801T100000\r\n"
       "RRULE:FREQ=DAILY;COUNT=3\r\nEXDATE;VALUE=DATE:20240802\r\nEND:VEVENT\r\n",
       utc(2024, 7, 1), utc(2024, 9, 1),
       {{utc(2024, 8, 1, 7), utc(2024, 8, 1, 8), utc(2024, 8, 1, 7), false},
        {utc(2024, 8, 3, 7), utc(2024, 8, 3, 8), utc(2024, 8, 3, 7), false}}},
      {"an override moved into the window appears, one moved out does not",
       "BEGIN:VEVENT\r\nUID:o1\r\nDTSTART;TZID=Europe/Berlin:20241104T100000\r\nDTEND;TZID=Europe/Berlin:20241104T110000\r\n"
       "RRULE:FREQ=WEEKLY;COUNT=3\r\nEND:VEVENT\r\n"
       "BEGIN:VEVENT\r\nUID:o1\r\nRECURRENCE-ID;TZID=Europe/Berlin:20241111T100000\r\n"
       "DTSTART;TZID=Europe/Berlin:20241120T150000\r\nDTEND;TZID=Europe/Berlin:20241120T160000\r\nEND:VEVENT\r\n"
       "BEGIN:VEVENT\r\nUID:o1\r\nRECURRENCE-ID:20241118T090000Z\r\n"
       "DTSTART;TZID=Europe/Berlin:20241112T080000\r\nDTEND;TZID=Europe/Berlin:20241112T090000\r\nEND:VEVENT\r\n",
       utc(2024, 11, 10, 23), utc(2024, 11, 14, 23),
       {{utc(2024, 11, 12, 7), utc(2024, 11, 12, 8), utc(2024, 11, 18, 9), true}}},
      {"a cancelled override is still returned, detached",
       "BEGIN:VEVENT\r\nUID:k1\r\nDTSTART:20240110T100000Z\r\nDTEND:20240110T110000Z\r\nRRULE:FREQ=DAILY;COUNT=2\r\nEND:VEVENT\r\n"
       "BEGIN:VEVENT\r\nUID:k1\r\nRECURRENCE-ID:20240111T100000Z\r\nDTSTART:20240111T100000Z\r\nDTEND:20240111T110000Z\r\n"
       "STATUS:CANCELLED\r\nEND:VEVENT\r\n",
       utc(2024, 1, 1), utc(2024, 2, 1),
       {{utc(2024, 1, 10, 10), utc(2024, 1, 10, 11), utc(2024, 1, 10, 10), false},
        {utc(2024, 1, 11, 10), utc(2024, 1, 11, 11), utc(2024, 1, 11, 10), true}}},
      {"an orphan override is one detached occurrence",
       "BEGIN:VEVENT\r\nUID:p1\r\nRECURRENCE-ID:20240212T100000Z\r\nDTSTART:20240212T120000Z\r\nDTEND:20240212T130000Z\r\n"
       "END:VEVENT\r\n",
       utc(2024, 2, 1), utc(2024, 3, 1), {{utc(2024, 2, 12, 12), utc(2024, 2, 12, 13), utc(2024, 2, 12, 10), true}}},
      {"a floating series is read in the current zone",
       "BEGIN:VEVENT\r\nUID:f1\r\nDTSTART:20240115T080000\r\nDTEND:20240115T090000\r\nRRULE:FREQ=DAILY;COUNT=2\r\nEND:VEVENT\r\n",
       utc(2024, 1, 1), utc(2024, 2, 1),
       {{utc(2024, 1, 15, 7), utc(2024, 1, 15, 8), utc(2024, 1, 15, 7), false},
        {utc(2024, 1, 16, 7), utc(2024, 1, 16, 8), utc(2024, 1, 16, 7), false}}},
      // libical's jump to a later start loses the phase of an INTERVAL (its own expansion shows
      // 05:00 here): 37086 hours after DTSTART is the first instance of this day.
      {"an open rule with INTERVAL keeps its phase far from DTSTART",
       "BEGIN:VEVENT\r\nUID:h1\r\nDTSTART:20200101T000000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=HOURLY;INTERVAL=7\r\nEND:VEVENT\r\n",
       utc(2024, 3, 25), utc(2024, 3, 25, 12), {{utc(2024, 3, 25, 6), utc(2024, 3, 25, 7), utc(2024, 3, 25, 6), false}}},
      {"a zero-length event at the window start is included",
       "BEGIN:VEVENT\r\nUID:z1\r\nDTSTART:20240410T100000Z\r\nDTEND:20240410T100000Z\r\nEND:VEVENT\r\n",
       utc(2024, 4, 10, 10), utc(2024, 4, 10, 11), {{utc(2024, 4, 10, 10), utc(2024, 4, 10, 10), utc(2024, 4, 10, 10), false}}},
      {"an event ending exactly at the window start is not",
       "BEGIN:VEVENT\r\nUID:e1\r\nDTSTART:20240410T090000Z\r\nDTEND:20240410T100000Z\r\nEND:VEVENT\r\n",
       utc(2024, 4, 10, 10), utc(2024, 4, 10, 11), {}},
  };
}

// Writes every case first, then queries each one in its own window and compares the results one by
// one, order included.
TEST_F(CalendarStoreTest, ExpansionMatchesHandCheckedOccurrences) {
  const auto cases = expansionCases();
  for (std::size_t index = 0; index < cases.size(); ++index) {
    put("case" + std::to_string(index), "item.ics", calendarText(cases[index].body));
  }
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const ExpansionCase& c = cases[index];
    SCOPED_TRACE(c.name);
    // The folder name serves as the calendar's identifier, so this limits the query to one case.
    // Without the limit, events of other cases in the same months would be found too.
    const std::vector<StoreCalendar> only{*store().calendarWithIdentifier("case" + std::to_string(index))};
    const auto found = store().eventsMatching(store().predicateForEvents(c.from, c.to, only));
    // Stops the test on a different number of results, because the loop below indexes both lists
    // with the same k.
    ASSERT_EQ(found.size(), c.expected.size());
    for (std::size_t k = 0; k < found.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(found[k].startDate, c.expected[k].start);
      EXPECT_EQ(found[k].endDate, c.expected[k].end);
      EXPECT_EQ(found[k].occurrenceDate(), c.expected[k].occurrenceDate);
      EXPECT_EQ(found[k].isDetached(), c.expected[k].isDetached);
    }
  }
}

// libical's own expansion (a separate code path) as the oracle for plain rules.
std::vector<double> oracleStarts(const std::string& text, Date from, Date to) {
  // Collects the start of each occurrence that libical finds for the file's first event, in
  // seconds since 1970. The parsed tree belongs to this function, and the event is a part of it,
  // not a separate object to release.
  icalcomponent* calendar = icalparser_parse_string(text.c_str());
  icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
  std::vector<double> starts;
  // The window is given to libical as UTC times with a time of day; the 0 says that the value is
  // not a bare date.
  const icaltimetype start = icaltime_from_timet_with_zone(static_cast<time_t>(from.timeIntervalSince1970()), 0,
                                                          icaltimezone_get_utc_timezone());
  const icaltimetype end = icaltime_from_timet_with_zone(static_cast<time_t>(to.timeIntervalSince1970()), 0,
                                                        icaltimezone_get_utc_timezone());
  // libical takes a plain C function here, so the lambda cannot capture anything. The result list
  // travels through the untyped data pointer and is cast back inside.
  icalcomponent_foreach_recurrence(
      event, start, end,
      [](icalcomponent*, struct icaltime_span* span, void* data) {
        static_cast<std::vector<double>*>(data)->push_back(static_cast<double>(span->start));
      },
      &starts);
  // Frees the event along with its calendar. The collected starts are plain numbers and stay
  // valid.
  icalcomponent_free(calendar);
  // libical works with spans that touch the window, so an occurrence may have begun before it.
  // Keeping only starts from the window's beginning up to, but not including, its end gives a list
  // that can be compared with the store's.
  std::erase_if(starts, [&](double s) { return s < from.timeIntervalSince1970() || s >= to.timeIntervalSince1970(); });
  return starts;
}

// Runs each rule through each window, both in the store and in libical, and expects the same
// starts. Many pairs lie apart, such as a rule from 2020 and the window in 2011; for those both
// sides must be empty.
TEST_F(CalendarStoreTest, ExpansionAgreesWithLibicalsOwnIteration) {
  struct Rule {
    // Everything that follows the word DTSTART. It is either a bare UTC value, or begins with a
    // semicolon and carries its own TZID and colon.
    const char* dtstart;
    const char* rule;
  };
  // INTERVAL counts weeks, and WKST decides where a week begins, so the two INTERVAL=3 rules for
  // SU,TH,SA differ only in WKST and still give different days. From Thursday 2 January 2020 with
  // WKST=SU, the first week holds the 2nd and the 4th, and the next one starts on the 19th. With
  // WKST=FR the first week ends on the 2nd itself, and the next one starts on the 17th and gives
  // the 18th, 19th and 23rd.
  const Rule rules[] = {
      {"20200106T090000Z", "FREQ=WEEKLY;BYDAY=MO,WE,FR"},
      {"20200114T170000Z", "FREQ=MONTHLY;BYDAY=2TU"},
      {"20200131T080000Z", "FREQ=MONTHLY;BYMONTHDAY=-1"},
      {"20200101T120000Z", "FREQ=DAILY;INTERVAL=3;UNTIL=20250101T000000Z"},
      {"20200101T120000Z", "FREQ=DAILY;INTERVAL=3;COUNT=700"},
      {"20190310T060000Z", "FREQ=YEARLY;BYMONTH=3,10;BYDAY=-1SU"},
      {"20200103T000000Z", "FREQ=WEEKLY;INTERVAL=2;BYDAY=FR"},
      {"20200104T060000Z", "FREQ=DAILY;BYDAY=SA,SU"},
      // Open day rules are counted without the iterator; each must still give its days exactly,
      // in a window far from the start too, across changes of the offset and a skipped day.
      {"20200101T120000Z", "FREQ=DAILY;INTERVAL=7;BYDAY=WE"},
      {"20200102T080000Z", "FREQ=WEEKLY;INTERVAL=2;WKST=TH"},
      {"20200102T080000Z", "FREQ=WEEKLY;INTERVAL=3;BYDAY=SU,TH,SA;WKST=SU"},
      {"20200102T080000Z", "FREQ=WEEKLY;INTERVAL=3;BYDAY=SU,TH,SA;WKST=FR"},
      {";TZID=Europe/Berlin:20200106T023000", "FREQ=DAILY"},
      {";TZID=Europe/Berlin:20200105T021500", "FREQ=WEEKLY;BYDAY=SU"},
      {";TZID=America/New_York:20200102T013000", "FREQ=WEEKLY;INTERVAL=3;BYDAY=SU,TH;WKST=SU"},
      {";TZID=Pacific/Apia:20111226T100000", "FREQ=DAILY;INTERVAL=2"},
      {";TZID=Australia/Lord_Howe:20191230T020000", "FREQ=DAILY;BYDAY=SU,MO"},
      // Counted day rules are counted the same way from their start; a start that is not one of
      // the rule's days, a wall time a change of offset skips, a skipped day and the iterator's
      // last year among them.
      {";TZID=Europe/Berlin:20240105T090000", "FREQ=WEEKLY;COUNT=52"},
      {";TZID=Europe/Berlin:20200105T021500", "FREQ=WEEKLY;BYDAY=SU;COUNT=300"},
      {";TZID=America/New_York:20200105T023000", "FREQ=DAILY;COUNT=1900"},
      {";TZID=America/New_York:20200102T013000", "FREQ=WEEKLY;INTERVAL=3;BYDAY=SU,TH;WKST=SU;COUNT=200"},
      {";TZID=Australia/Lord_Howe:20191230T020000", "FREQ=DAILY;BYDAY=SU,MO;COUNT=700"},
      {";TZID=Pacific/Apia:20111226T100000", "FREQ=DAILY;COUNT=20"},
      // Changes of offset whose days all keep the start's wall time (a time far from the change,
      // a time that comes twice as clocks go back) and a midnight the change skips.
      {";TZID=Europe/Berlin:20240105T093000", "FREQ=WEEKLY;BYDAY=MO,WE,FR"},
      {";TZID=Europe/Berlin:20240108T100000", "FREQ=WEEKLY;COUNT=52"},
      {";TZID=Europe/Berlin:20241020T023000", "FREQ=DAILY;COUNT=30"},
      {";TZID=Australia/Lord_Howe:20240401T014500", "FREQ=DAILY;COUNT=30"},
      {";TZID=America/Santiago:20240901T000000", "FREQ=DAILY;COUNT=60"},
      {";TZID=America/Santiago:20240301T000000", "FREQ=WEEKLY;BYDAY=SA,SU"},
      // Wall times at the edge of a skipped hour, and counts too short for the iterator to be
      // asked about three days: kept where they exist, moved where they do not.
      {";TZID=Europe/Berlin:20240324T020000", "FREQ=WEEKLY;COUNT=2"},
      {";TZID=Europe/Berlin:20240324T030000", "FREQ=WEEKLY;COUNT=2"},
      {";TZID=Europe/Berlin:20240330T015959", "FREQ=DAILY;COUNT=3"},
      {";TZID=Europe/Berlin:20240330T025959", "FREQ=DAILY;COUNT=3"},
      {";TZID=America/Santiago:20240907T000000", "FREQ=DAILY;COUNT=2"},
      {";TZID=America/Santiago:20240901T010000", "FREQ=WEEKLY;COUNT=2"},
      {";TZID=Australia/Lord_Howe:20240929T021500", "FREQ=WEEKLY;COUNT=3"},
      {";TZID=Australia/Lord_Howe:20240929T023000", "FREQ=WEEKLY;COUNT=3"},
      {"20200106T090000Z", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH;COUNT=150"},
      {"20200104T060000Z", "FREQ=DAILY;BYDAY=SA,SU;COUNT=600"},
      {"20200101T120000Z", "FREQ=DAILY;INTERVAL=5;COUNT=1"},
      {"25811201T100000Z", "FREQ=WEEKLY;COUNT=20"},
  };
  // The first three windows lie near the start of most rules, around Berlin's March change, and
  // over the October and November changes. The 2011 window holds the day Apia skipped, and
  // September 2024 holds Santiago's change. The last is for the rule that starts in December 2581,
  // whose 20 weeks would run to 13 April 2582.
  const Date windows[][2] = {{utc(2020, 1, 1), utc(2020, 3, 1)},
                             {utc(2024, 3, 25), utc(2024, 4, 8)},
                             {utc(2024, 10, 1), utc(2025, 3, 1)},
                             {utc(2011, 12, 20), utc(2012, 1, 10)},
                             {utc(2024, 9, 1), utc(2024, 10, 1)},
                             {utc(2581, 12, 1), utc(2583, 2, 1)}};
  // Keeps the exact text given to the store, so that libical expands the same input.
  std::vector<std::string> texts;
  for (std::size_t index = 0; index < std::size(rules); ++index) {
    // Adds the colon only for a bare value. A value with TZID brings its own, so the line reads
    // DTSTART:20200106T090000Z in one case and DTSTART;TZID=Europe/Berlin:20200106T023000 in the
    // other.
    texts.push_back(calendarText(std::string("BEGIN:VEVENT\r\nUID:rule") + std::to_string(index) + "\r\nDTSTART" +
                                 std::string(rules[index].dtstart[0] == ';' ? "" : ":") + rules[index].dtstart + "\r\nDURATION:PT1H\r\nRRULE:" + rules[index].rule +
                                 "\r\nEND:VEVENT\r\n"));
    put("rule" + std::to_string(index), "item.ics", texts.back());
  }
  for (std::size_t index = 0; index < std::size(rules); ++index) {
    SCOPED_TRACE(rules[index].rule);
    const std::vector<StoreCalendar> only{*store().calendarWithIdentifier("rule" + std::to_string(index))};
    for (const auto& window : windows) {
      std::vector<double> ours;
      for (const StoreEvent& event : store().eventsMatching(store().predicateForEvents(window[0], window[1], only))) {
        // Events last an hour, so one that began shortly before the window still overlaps it and
        // is returned. The libical list leaves such starts out, so they are dropped here as well.
        if (event.startDate >= window[0]) {
          ours.push_back(event.startDate.timeIntervalSince1970());
        }
      }
      // Both lists hold whole seconds in doubles, so comparing them exactly is fine. A missing,
      // extra or shifted occurrence shows up as a difference, and so does a wrong order.
      EXPECT_EQ(ours, oracleStarts(texts[index], window[0], window[1]));
    }
  }
}

// Counted series whose wall times lie near a change of offset (before, in and after a skipped
// hour, at the instant of the change, a skipped midnight and a skipped day) or far from it, in
// zones that change by an hour, by half an hour and by a day: each is counted without the iterator
// wherever that gives its days, and every occurrence must still be the iterator's.
TEST_F(CalendarStoreTest, CountedSeriesNearChangesOfOffsetAgreeWithLibical) {
  struct Zone {
    const char* tzid;
    // Being a Sunday, it is one of the days of every rule below that names days, so DTSTART is a
    // real instance and counts toward COUNT.
    const char* firstDay;  // a Sunday some weeks before a change
  };
  // The same zone may appear twice, once before clocks go forward and once before they go back.
  // Lord Howe changes by half an hour, Apia's entry leads up to its skipped day, and the last
  // entry lies in 2582.
  const Zone zones[] = {{"Europe/Berlin", "20240303"},     {"Europe/Berlin", "20241006"},
                        {"America/New_York", "20240218"},  {"Australia/Lord_Howe", "20240915"},
                        {"Australia/Lord_Howe", "20240310"}, {"America/Santiago", "20240818"},
                        {"Pacific/Apia", "20111204"},      {"Australia/Lord_Howe", "25820915"}};
  // Wall times around the hours that changes skip or repeat, down to the last second before one,
  // with 09:00 and 23:30 as times farther away.
  const char* const times[] = {"000000", "003000", "013000", "015959", "020000", "021500",
                               "023000", "025959", "030000", "090000", "233000"};
  // Every count is long enough to cross the change. From 3 March 2024, even the rule for every
  // second week reaches 31 March, the day of Berlin's change, with its third Sunday.
  const char* const rules[] = {"FREQ=WEEKLY;COUNT=40", "FREQ=DAILY;COUNT=45", "FREQ=WEEKLY;BYDAY=SU,WE;COUNT=30",
                               "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,MO;COUNT=12"};
  std::vector<std::string> texts;
  // All combinations are tried: 8 zone entries, 11 times and 4 rules make 352 series.
  for (const Zone& zone : zones) {
    for (const char* time : times) {
      for (const char* rule : rules) {
        // The size is read before the new text is added, so the number in the UID is this text's
        // own index in the list.
        texts.push_back(calendarText(std::string("BEGIN:VEVENT\r\nUID:near") + std::to_string(texts.size()) +
                                     "\r\nDTSTART;TZID=" + zone.tzid + ":" + zone.firstDay + "T" + time +
                                     "\r\nDURATION:PT1H\r\nRRULE:" + rule + "\r\nEND:VEVENT\r\n"));
        // The text is in the list by now, hence the minus one: UID, folder and list index all
        // share one number, and the loop below relies on that.
        put("near" + std::to_string(texts.size() - 1), "item.ics", texts.back());
      }
    }
  }
  for (std::size_t index = 0; index < texts.size(); ++index) {
    // Traces the whole text, since a bare index would not show which zone, time and rule failed.
    SCOPED_TRACE(texts[index]);
    const std::vector<StoreCalendar> only{*store().calendarWithIdentifier("near" + std::to_string(index))};
    const auto event = store().eventWithIdentifier("near" + std::to_string(index));
    ASSERT_TRUE(event.has_value());
    // The window is built around the start the store reports, so no wall time has to be converted
    // by hand here, not even one that a change skips. It reaches from a day before to 400 days
    // after, and the longest rule, 40 weekly instances, spans 273 days, so whole series are
    // compared.
    const Date from = event->startDate.addingTimeInterval(-86400), to = event->startDate.addingTimeInterval(400 * 86400.0);
    std::vector<double> ours;
    // No filter on the start is needed here: the window opens a day before the series begins, so
    // nothing can reach into it from earlier.
    for (const StoreEvent& occurrence : store().eventsMatching(store().predicateForEvents(from, to, only))) {
      ours.push_back(occurrence.startDate.timeIntervalSince1970());
    }
    EXPECT_EQ(ours, oracleStarts(texts[index], from, to));
  }
}

// A visit hands out what the query returns, in its order: each value (copied, as a caller keeps
// one) equals the query's, and a kept copy of a series' occurrence saves as that occurrence.
TEST_F(CalendarStoreTest, VisitingGivesTheQuerysValues) {
  const auto cases = expansionCases();
  for (std::size_t index = 0; index < cases.size(); ++index) {
    put("case" + std::to_string(index), "item.ics", calendarText(cases[index].body));
  }
  // The first window spans forty years and so takes in the cases together, which tests the order
  // across calendars. The windows added below are the cases' own, with their edges close to the
  // events.
  std::vector<std::pair<Date, Date>> windows{{utc(2000, 1, 1), utc(2040, 1, 1)}};
  for (const ExpansionCase& c : cases) windows.emplace_back(c.from, c.to);
  for (const auto& [from, to] : windows) {
    SCOPED_TRACE(from.timeIntervalSince1970());
    // No list of calendars means that all of them are asked, so events of different cases mix
    // within one window.
    const auto predicate = store().predicateForEvents(from, to, std::nullopt);
    const std::vector<StoreEvent> queried = store().eventsMatching(predicate);
    std::vector<StoreEvent> visited;
    store().visitEventsMatching(predicate, [&](const StoreEvent& event, std::size_t index, std::size_t count) {
      // The index counts up from 0 without gaps, which makes it equal to the number of values kept
      // so far.
      EXPECT_EQ(index, visited.size());
      // The count is the final total already at the first call, not a running number.
      EXPECT_EQ(count, queried.size());
      visited.push_back(event);
    });
    // Needed before the loop below, which reads both lists at the same index.
    ASSERT_EQ(visited.size(), queried.size());
    for (std::size_t k = 0; k < queried.size(); ++k) {
      SCOPED_TRACE(k);
      const StoreEvent& a = visited[k];
      const StoreEvent& b = queried[k];
      EXPECT_EQ(a.eventIdentifier(), b.eventIdentifier());
      EXPECT_EQ(a.calendarItemIdentifier(), b.calendarItemIdentifier());
      EXPECT_EQ(a.occurrenceDate(), b.occurrenceDate());
      EXPECT_EQ(a.isDetached(), b.isDetached());
      EXPECT_EQ(a.hasRecurrenceRules(), b.hasRecurrenceRules());
      EXPECT_EQ(a.startDate, b.startDate);
      EXPECT_EQ(a.endDate, b.endDate);
      EXPECT_EQ(a.isAllDay, b.isAllDay);
      EXPECT_EQ(a.title, b.title);
      EXPECT_EQ(a.recurrenceRules, b.recurrenceRules);
      // Both calendars must be set before their identifiers are read, so a missing one ends the
      // test here.
      ASSERT_TRUE(a.calendar && b.calendar);
      EXPECT_EQ(a.calendar->calendarIdentifier, b.calendar->calendarIdentifier);
    }
  }
  // The first case: a weekly series of three. Its second occurrence, kept from a visit, is edited.
  const auto predicate = store().predicateForEvents(cases[0].from, cases[0].to,
                                                    std::vector<StoreCalendar>{*store().calendarWithIdentifier("case0")});
  std::vector<StoreEvent> kept;
  store().visitEventsMatching(predicate, [&](const StoreEvent& event, std::size_t, std::size_t) { kept.push_back(event); });
  // The edit below takes the second entry, so all three have to be there.
  ASSERT_EQ(kept.size(), 3U);
  // Changes only the kept copy; the store learns of the new title when the copy is saved.
  kept[1].title = "Moved standup";
  // Saving for this event alone has to find the right instance from the copy. If the copy had lost
  // which occurrence it was, the new title could land on the first instance or on the whole
  // series.
  store().saveEvent(kept[1], CalendarSpan::thisEvent);
  // The same predicate is used again, so the new result can be compared place by place with the
  // one before the edit.
  const auto after = store().eventsMatching(predicate);
  ASSERT_EQ(after.size(), 3U);
  EXPECT_EQ(after[0].title, "Standup");
  EXPECT_EQ(after[1].title, "Moved standup");
  // The edited instance still carries the time its rule gave it, 28 March at 08:00 UTC, and its
  // neighbours keep their old title.
  EXPECT_EQ(after[1].occurrenceDate(), cases[0].expected[1].occurrenceDate);
  EXPECT_EQ(after[2].title, "Standup");
}

}  // namespace
}  // namespace Platform::Testing
