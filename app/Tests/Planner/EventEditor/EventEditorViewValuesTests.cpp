/*
 * Checks the rules behind the editor's values as plain functions, with no window or store: who may
 * edit, how a recurrence is summed up and rewritten, how picked times and all-day ends are stored,
 * and how answers and days are labelled. Most checks are tables whose row name is traced, so a
 * failure tells which case broke. Tests that need an event start from the same Google event and
 * change just the fields in question. Dates are built in Berlin time, and functions that work in
 * calendar days are handed that calendar.
 */
#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Planner/EventEditor/EventEditorViewValues.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "core/Sources/Models/Recurrence.hpp"

namespace {

namespace Values = Vorna::EventEditorViewValues;
using Vorna::Testing::berlin;
using Vorna::Testing::berlinTime;
using ZelCore::AccessRole;
using ZelCore::CalendarSource;
using ZelCore::Event;
using ZelCore::Participant;
using ZelCore::ResponseStatus;
using ZelCore::UserCalendar;

// Its calendarID and account match the calendar built below, so a lookup by either finds it. The
// one-hour length is what the time tests rely on.
Event googleEvent() {
  Event e;
  e.id = "E1";
  e.calendarID = "primary";
  e.source = CalendarSource::googleCalendar("me@example.com");
  e.startDate = berlinTime(2025, 3, 10, 10);
  e.endDate = berlinTime(2025, 3, 10, 11);
  return e;
}

// Without a role the result is empty, which stands for a calendar that is not loaded, a different
// case from one loaded with a low role.
Values::Calendars calendars(std::optional<AccessRole> role) {
  Values::Calendars out;
  if (role) out.append(UserCalendar(*role, "FF0000", "primary", "Work", CalendarSource::googleCalendar("me@example.com")));
  return out;
}

TEST(EventEditorViewValues, WritableCalendarAndGuestEditing) {
  struct Row {
    const char* name;
    bool google;
    std::optional<AccessRole> role;  // none: the calendar is not loaded
    std::optional<bool> locked;
    std::optional<bool> guestsCanModify;
    bool writable;
    bool guests;
  };
  // The two answers are separate. A reader cannot write to the calendar but may edit guests when
  // the event lets guests modify it; a locked event refuses guest editing even to an owner, while
  // the calendar stays writable.
  const Row table[] = {
      {"missing calendar counts as writable", true, std::nullopt, std::nullopt, std::nullopt, true, true},
      {"owner", true, AccessRole::owner, std::nullopt, std::nullopt, true, true},
      {"writer", true, AccessRole::writer, std::nullopt, std::nullopt, true, true},
      {"reader", true, AccessRole::reader, std::nullopt, std::nullopt, false, false},
      {"free/busy reader", true, AccessRole::freeBusyReader, std::nullopt, std::nullopt, false, false},
      {"reader whose guests may modify", true, AccessRole::reader, std::nullopt, true, false, true},
      {"locked wins over guests may modify", true, AccessRole::owner, true, true, true, false},
      {"local calendar never edits guests", false, AccessRole::owner, std::nullopt, true, true, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    Event e = googleEvent();
    // The event's source changes but the calendar list stays the same, so the refusal to edit
    // guests follows from the event itself.
    if (!row.google) e.source = CalendarSource::appleCalendar();
    e.isLocked = row.locked;
    e.guestsCanModify = row.guestsCanModify;
    EXPECT_EQ(Values::isEventCalendarWritable(e, calendars(row.role)), row.writable);
    EXPECT_EQ(Values::canEditGuests(e, calendars(row.role)), row.guests);
  }
}

TEST(EventEditorViewValues, RecurrenceSummaryReadsTheOwnLineElseTheSeries) {
  Event series = googleEvent();
  series.id = ZelCore::googleEventKey("me@example.com", "S");  // held under its account's key
  series.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=MO"};
  Values::Events all;
  all.append(series);
  struct Row {
    const char* name;
    std::optional<std::vector<std::string>> own;
    std::optional<std::string> series;
    bool hasSummary;
    std::string summaryOf;  // the line whose description is expected
  };
  // An empty list counts as having no lines and falls back to the series. A line that is present
  // but cannot be read does not: it gives no summary, even though series "S" is loaded.
  const Row table[] = {
      {"own line", std::vector<std::string>{"RRULE:FREQ=DAILY;INTERVAL=2"}, std::nullopt, true, "RRULE:FREQ=DAILY;INTERVAL=2"},
      {"occurrence without lines takes its series", std::nullopt, "S", true, "RRULE:FREQ=WEEKLY;BYDAY=MO"},
      {"an empty list falls back too", std::vector<std::string>{}, "S", true, "RRULE:FREQ=WEEKLY;BYDAY=MO"},
      {"series not loaded", std::nullopt, "missing", false, ""},
      {"unreadable own line never falls back", std::vector<std::string>{"RRULE:FREQ=SOMETIMES"}, "S", false, ""},
      {"no lines at all", std::nullopt, std::nullopt, false, ""},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    Event e = googleEvent();
    e.recurrence = row.own;
    // The occurrence names its series by the bare id "S", while the series is stored under a key
    // that includes the account, so the lookup has to build that key.
    e.recurringEventId = row.series;
    const auto summary = Values::recurrenceSummary(e, all);
    ASSERT_EQ(summary.has_value(), row.hasSummary);
    // The expected text comes from parsing the expected line, so the test pins which line is read
    // and not how the description is worded.
    if (row.hasSummary) EXPECT_EQ(*summary, ZelCore::EventRecurrence::parse(row.summaryOf)->humanDescription());
  }
}

TEST(EventEditorViewValues, TimeRulesKeepTheLengthAndRefuseAnEndBeforeTheStart) {
  const Event e = googleEvent();  // 10:00 to 11:00
  using Range = Values::TimedRange;
  // Moving the start from 10:00 to 11:30 moves the end along, from 11:00 to 12:30, so the hour's
  // length is kept.
  EXPECT_EQ(Values::startTimePicked(e, berlinTime(2025, 3, 10, 11, 30)),
            (Range{berlinTime(2025, 3, 10, 11, 30), berlinTime(2025, 3, 10, 12, 30)}));
  // Picking the start the event already has gives no range, so there is nothing to store.
  EXPECT_EQ(Values::startTimePicked(e, e.startDate), std::nullopt);

  using Kind = Values::EndTimeOutcome::Kind;
  struct Row {
    int hour, minute;
    Kind kind;
  };
  // An end equal to the start is refused just like an earlier one, so 10:00 and 9:30 share an
  // outcome. Picking the present end, 11:00, is reported as unchanged and not as an update.
  const Row table[] = {{11, 0, Kind::unchanged}, {10, 0, Kind::refused}, {9, 30, Kind::refused}, {10, 15, Kind::update}};
  for (const auto& row : table) {
    SCOPED_TRACE(std::to_string(row.hour) + ":" + std::to_string(row.minute));
    const auto outcome = Values::endTimePicked(e, berlinTime(2025, 3, 10, row.hour, row.minute));
    EXPECT_EQ(outcome.kind, row.kind);
    // The range is compared for an update alone; there the start stays at 10:00 and the end
    // becomes 10:15.
    if (row.kind == Kind::update) EXPECT_EQ(outcome.range, (Range{e.startDate, berlinTime(2025, 3, 10, 10, 15)}));
  }
}

TEST(EventEditorViewValues, AnAllDayEndShowsItsLastDayAndStoresTheDayAfter) {
  Event e = googleEvent();
  e.isAllDay = true;
  e.startDate = berlinTime(2025, 3, 10, 0);
  e.endDate = berlinTime(2025, 3, 11, 0);
  // The stored end, midnight on the 11th, is shown as the 10th, the last day the event covers.
  EXPECT_EQ(Values::shownEndDate(e, berlin()), berlinTime(2025, 3, 10, 0));
  // The way back adds the day again: picking the 12th as the last day stores midnight on the 13th.
  EXPECT_EQ(Values::storedEndDate(e, berlinTime(2025, 3, 12, 0), berlin()), berlinTime(2025, 3, 13, 0));
  // Across the change to summer time (30 March in Berlin) a day is still a calendar day.
  EXPECT_EQ(Values::storedEndDate(e, berlinTime(2025, 3, 30, 0), berlin()), berlinTime(2025, 3, 31, 0));
  // With all-day off both directions leave the date as it is, including its time of day.
  e.isAllDay = false;
  EXPECT_EQ(Values::shownEndDate(e, berlin()), e.endDate);
  EXPECT_EQ(Values::storedEndDate(e, berlinTime(2025, 3, 12, 9), berlin()), berlinTime(2025, 3, 12, 9));
}

TEST(EventEditorViewValues, TheCustomSheetKeepsTheEndOfTheSeriesAndTheLaterLines) {
  const ZelCore::Recurrence weekly(ZelCore::Recurrence::Frequency::weekly, 1, {ZelCore::Weekday::monday});
  // Taken from the recurrence itself, so the rows check what is added around the rule and do not
  // depend on its exact text.
  const std::string rule = weekly.rruleString();
  struct Row {
    const char* name;
    std::optional<std::vector<std::string>> current;
    std::vector<std::string> expected;
  };
  // The first line is replaced by the sheet's rule and just its COUNT or UNTIL part is carried
  // over: a daily rule with count=3 becomes the weekly rule with ;COUNT=3, written in capitals.
  // Lines after the first are kept as they are.
  const Row table[] = {
      {"COUNT stays", std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=10"}, {rule + ";COUNT=10"}},
      {"UNTIL stays", std::vector<std::string>{"RRULE:FREQ=DAILY;UNTIL=20250401T000000Z"}, {rule + ";UNTIL=20250401T000000Z"}},
      {"lower-case parts are read", std::vector<std::string>{"rrule:freq=daily;count=3"}, {rule + ";COUNT=3"}},
      {"later lines stay",
       std::vector<std::string>{"RRULE:FREQ=DAILY", "EXDATE:20250312T090000Z"},
       {rule, "EXDATE:20250312T090000Z"}},
      {"no lines", std::nullopt, {rule}},
      {"an empty list", std::vector<std::string>{}, {rule}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Values::customRecurrenceLines(row.current, weekly), row.expected);
  }
  EXPECT_EQ(Values::quickRecurrenceLines(weekly), std::vector<std::string>{rule});
}

TEST(EventEditorViewValues, TheOwnAnswerComesFromTheFirstSelfAttendee) {
  // Uses the address as the name too, since these rows differ just in who is the user and what was
  // answered.
  const auto person = [](const char* email, bool self, ResponseStatus status) {
    return Participant(std::nullopt, std::nullopt, email, email, self, status);
  };
  struct Row {
    const char* name;
    std::vector<Participant> attendees;
    ResponseStatus status;
    const char* icon;
    const char* text;
  };
  // In the accepted row a guest who declined comes first, so reading the first attendee instead of
  // the user's own entry would give the wrong answer. No entry and an unanswered one are different
  // states but share one icon and text.
  const Row table[] = {
      {"no attendees", {}, ResponseStatus::none, "circle.dashed", "Set your status"},
      {"no self attendee", {person("a@x.com", false, ResponseStatus::accepted)}, ResponseStatus::none, "circle.dashed",
       "Set your status"},
      {"needs action", {person("me@x.com", true, ResponseStatus::needsAction)}, ResponseStatus::needsAction,
       "circle.dashed", "Set your status"},
      {"accepted", {person("a@x.com", false, ResponseStatus::declined), person("me@x.com", true, ResponseStatus::accepted)},
       ResponseStatus::accepted, "checkmark.circle.fill", "Accepted"},
      {"maybe", {person("me@x.com", true, ResponseStatus::tentative)}, ResponseStatus::tentative,
       "questionmark.circle.fill", "Maybe"},
      {"declined", {person("me@x.com", true, ResponseStatus::declined)}, ResponseStatus::declined, "xmark.circle.fill",
       "Declined"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    Event e = googleEvent();
    e.attendees = row.attendees;
    EXPECT_EQ(Values::selfResponseStatus(e), row.status);
    // These are C strings, so they are compared by content; EXPECT_EQ would compare pointers.
    EXPECT_STREQ(Values::responseStatusLook(row.status).icon, row.icon);
    EXPECT_STREQ(Values::responseStatusLook(row.status).text, row.text);
  }
}

}  // namespace

namespace {

// The date buttons read as the days they name: the relative label of each, except that two
// different days that would read alike (a weekday a week back and the same weekday ahead) both
// show their date as well, so "Thu → Thu" never names two Thursdays.
TEST(EventEditorViewValues, DayLabelsNeverReadAlikeForDifferentDays) {
  const auto now = berlinTime(2025, 12, 10, 9);  // a Wednesday
  struct Row {
    const char* name;
    Platform::Date start;
    Platform::Date end;
    std::string startLabel;
    std::string endLabel;
  };
  // Seen from Wednesday 10 December, both 4 and 11 December would read "Thu", so each gets its
  // date. In the first row the two labels may match, because they name the same day. Dates further
  // off use day and month, as in 02/11 for 2 November.
  const Row rows[] = {
      {"one day, tomorrow", berlinTime(2025, 12, 11, 10), berlinTime(2025, 12, 11, 11), "Thu", "Thu"},
      {"today to Friday", berlinTime(2025, 12, 10, 10), berlinTime(2025, 12, 12, 11), "Today", "Fri"},
      {"last Thursday to tomorrow", berlinTime(2025, 12, 4, 10), berlinTime(2025, 12, 11, 11), "Thu, Dec 4",
       "Thu, Dec 11"},
      {"far apart", berlinTime(2025, 11, 2, 10), berlinTime(2025, 11, 3, 11), "02/11", "03/11"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both labels come from one call because each depends on the other: whether "Thu" is enough
    // for the start can be told just by looking at the end.
    const auto [start, end] = Values::dayLabels(row.start, row.end, now, berlin());
    EXPECT_EQ(start, row.startLabel);
    EXPECT_EQ(end, row.endLabel);
  }
}

}  // namespace
