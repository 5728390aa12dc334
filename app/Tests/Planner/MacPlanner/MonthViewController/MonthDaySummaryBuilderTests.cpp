/*
 * Checks how events, other participants' busy times and dated tasks become the lines shown on the
 * days of a month. Small helpers hand events to MonthDaySummaryBuilder and flatten the resulting
 * map, keyed by the first instant of each local day, into strings, so that a table row can state
 * its whole result as text. MonthTaskEventMapper is tested on its own with task lists, while the
 * builder receives lines of that kind ready made as its last argument. Times are wall-clock times
 * in a named zone, which lets the cases hit clock changes and skipped midnights exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDaySummaryBuilder.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthTaskEventMapper.hpp"
#include "app/Tests/Planner/MacPlanner/MonthViewController/MonthTestSupport.hpp"
#include "core/Sources/Models/Project.hpp"

using namespace Vorna;
using namespace Vorna::MonthTesting;
using Lines = std::vector<std::string>;

namespace {

// Both window bounds name days that are included: a windowEnd of 31 March 00:00 still yields lines
// for 31 March.
MonthDaySummaries build(const Platform::Calendar& calendar, const std::vector<ZelCore::Event>& events,
                        Platform::Date windowStart, Platform::Date windowEnd,
                        const std::vector<PlannerAvailabilityOverlayParticipant>& participants = {},
                        const std::vector<MonthEventLine>& taskLines = {}) {
  // The builder takes pointers, which here point into the caller's vector; that vector must stay
  // alive and unchanged until build returns.
  std::vector<const ZelCore::Event*> pointers;
  for (const auto& e : events) pointers.push_back(&e);
  const MonthDaySummaryBuilder builder{calendar, calendar.timeZone()};
  return builder.build(windowStart, windowEnd, pointers, participants, taskLines);
}

// Each event alone, in a window of the whole year around it.
Lines linesOf(const Platform::Calendar& calendar, const ZelCore::Event& e) {
  // The temporary list holding the event lives until digest has returned, so the pointers made
  // from it stay valid throughout.
  return digest(build(calendar, {e}, wallTime(calendar, 2023, 1, 1), wallTime(calendar, 2027, 1, 1)), calendar);
}

// In the expected strings the first date is the day's key. A timed line adds "@start" on the
// item's first day and nothing on later days; an all-day line repeats the item's full half-open
// span on each of its days.
TEST(MonthDaySummaryBuilder, SpreadsEachItemOverTheLocalDaysItCovers) {
  const auto berlin = calendarIn("Europe/Berlin");
  auto t = [&](int month, int day, int hour = 0, int minute = 0) { return wallTime(berlin, 2025, month, day, hour, minute); };
  struct Row {
    const char* name;
    ZelCore::Event event;
    Lines expected;
  };
  // One hour long and without the all-day flag, so its type alone must turn it into an all-day
  // line covering 12 March.
  ZelCore::Event birthday = event("b", "Ada", t(3, 12), t(3, 12, 1));
  birthday.type = ZelCore::EventType::birthday;
  // Ends are exclusive: 10:00 to 00:00 on the 11th stays on the 10th. An empty item at midnight
  // gives no line, yet one at 10:00 gives a line on its day. An end before the start drops the
  // item if it falls on an earlier day, but keeps it on its start day if both share that day. A
  // local all-day end of 23:59:59 and one of the next midnight must both come out as the same
  // single day. On 30 March Berlin's clocks jump from 02:00 to 03:00, so 03:30 is only two and a
  // half hours after midnight.
  const std::vector<Row> rows{
      {"ending exactly at midnight", event("e", "Late", t(3, 10, 10), t(3, 11)), {"03-10 00:00 timed Late @03-10 10:00"}},
      {"over midnight: the later day first", event("e", "Night", t(3, 10, 23), t(3, 11, 1)),
       {"03-10 00:00 timed Night @03-10 23:00", "03-11 00:00 timed Night"}},
      {"zero length at midnight", event("e", "Empty", t(3, 10), t(3, 10)), {}},
      {"zero length at ten", event("e", "Point", t(3, 10, 10), t(3, 10, 10)), {"03-10 00:00 timed Point @03-10 10:00"}},
      {"ending a day before it starts", event("e", "Back", t(3, 11, 10), t(3, 10, 10)), {}},
      {"ending earlier on its own day", event("e", "Back", t(3, 11, 10), t(3, 11, 9)), {"03-11 00:00 timed Back @03-11 10:00"}},
      {"Google all-day Monday to Wednesday", event("e", "Trip", t(3, 10), t(3, 13), true, true),
       {"03-10 00:00 allDay Trip [03-10 00:00 .. 03-13 00:00)", "03-11 00:00 allDay Trip [03-10 00:00 .. 03-13 00:00)",
        "03-12 00:00 allDay Trip [03-10 00:00 .. 03-13 00:00)"}},
      {"local all-day ending 23:59:59", event("e", "Fair", t(3, 12), t(3, 12, 23, 59).addingTimeInterval(59), true),
       {"03-12 00:00 allDay Fair [03-12 00:00 .. 03-13 00:00)"}},
      {"local all-day ending on midnight", event("e", "Fair", t(3, 12), t(3, 13), true),
       {"03-12 00:00 allDay Fair [03-12 00:00 .. 03-13 00:00)"}},
      {"a birthday that is not marked all-day", birthday, {"03-12 00:00 allDay Ada [03-12 00:00 .. 03-13 00:00)"}},
      {"spring forward: 23:00 to 01:00", event("e", "Shift", t(3, 29, 23), t(3, 30, 1)),
       {"03-29 00:00 timed Shift @03-29 23:00", "03-30 00:00 timed Shift"}},
      {"spring forward: at 03:30", event("e", "Early", t(3, 30, 3, 30), t(3, 30, 4, 30)),
       {"03-30 00:00 timed Early @03-30 03:30"}},
      {"over a year end", event("e", "Eve", wallTime(berlin, 2025, 12, 31, 22), wallTime(berlin, 2026, 1, 1, 2)),
       {"12-31 00:00 timed Eve @12-31 22:00", "01-01 00:00 timed Eve"}},
      {"a leap February", event("e", "Leap", wallTime(berlin, 2024, 2, 28), wallTime(berlin, 2024, 3, 1), true),
       {"02-28 00:00 allDay Leap [02-28 00:00 .. 03-01 00:00)", "02-29 00:00 allDay Leap [02-28 00:00 .. 03-01 00:00)"}},
  };
  for (const Row& row : rows) {
    // Names the row in the failure message, since all rows share one assertion.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(linesOf(berlin, row.event), row.expected);
  }
}

// Adding 24 hours to a midnight, or assuming that a day starts at 00:00, gives wrong keys in these
// zones.
TEST(MonthDaySummaryBuilder, KeysDaysByTheirFirstInstantWhereMidnightIsSkippedOrTheZoneIsFarEast) {
  // Santiago skips midnight on 8 September 2024: that day starts at 01:00.
  const auto santiago = calendarIn("America/Santiago");
  auto s = [&](int day, int hour = 0) { return wallTime(santiago, 2024, 9, day, hour); };
  // The middle day's key is 01:00, while the days around it keep 00:00. The start time appears on
  // the 7th alone.
  EXPECT_EQ(linesOf(santiago, event("e", "Over", s(7, 22), s(9, 2))),
            (Lines{"09-07 00:00 timed Over @09-07 22:00", "09-08 01:00 timed Over", "09-09 00:00 timed Over"}));
  // The all-day span still runs from midnight to midnight on the 7th and 9th; the odd first
  // instant shows up in the key of the 8th and not in the bounds.
  EXPECT_EQ(linesOf(santiago, event("e", "Fest", s(7), s(9), true)),
            (Lines{"09-07 00:00 allDay Fest [09-07 00:00 .. 09-09 00:00)",
                   "09-08 01:00 allDay Fest [09-07 00:00 .. 09-09 00:00)"}));
  // A Google all-day event's bounds are noon UTC anchors: 01:00 the next day in Auckland (UTC+13),
  // yet the event keeps its own two dates.
  const auto auckland = calendarIn("Pacific/Auckland");
  // The anchors are made in UTC and not in Auckland time. Read as local times they would fall on
  // the 11th and 13th and give the days 11 and 12, where 10 and 11 are expected.
  const auto& utc = Platform::Calendar::gregorianUTC();
  EXPECT_EQ(linesOf(auckland, event("e", "Hui", wallTime(utc, 2025, 3, 10, 12), wallTime(utc, 2025, 3, 12, 12), true, true)),
            (Lines{"03-10 00:00 allDay Hui [03-10 00:00 .. 03-12 00:00)",
                   "03-11 00:00 allDay Hui [03-10 00:00 .. 03-12 00:00)"}));
}

TEST(MonthDaySummaryBuilder, KeepsToTheWindowAndOrdersEachDay) {
  const auto berlin = calendarIn("Europe/Berlin");
  auto t = [&](int month, int day, int hour = 0) { return wallTime(berlin, 2025, month, day, hour); };
  // The input is deliberately out of order, with "beta" before "Alpha" and 10:00 before 09:00, so
  // a builder that merely kept the input order would fail.
  const std::vector<ZelCore::Event> events{
      event("long", "Long", t(2, 20), t(3, 3), true),  // began before the window
      event("b", "beta", t(3, 31), t(4, 1), true),     // on the window's last, inclusive day
      event("a", "Alpha", t(3, 31), t(4, 1), true),
      event("s", "Same", t(3, 31), t(4, 1), true),
      event("x", "Late", t(3, 31, 10), t(3, 31, 11)),
      event("y", "early", t(3, 31, 9), t(3, 31, 10)),
      event("z", "Early", t(3, 31, 9), t(3, 31, 10)),
      event("carry", "Carry", t(3, 30, 20), t(3, 31, 8)),
      event("after", "After", t(4, 1, 9), t(4, 1, 10)),
  };
  // Same id, title and span as the user's own "Same", so the overlay line must survive next to it
  // instead of being merged away.
  PlannerAvailabilityOverlayParticipant ana{"ana@example.com", "Ana", "#00AA00", {event("s", "Same", t(3, 31), t(4, 1), true)}};
  // Marked all-day so that it lands in the same list as the two other "Same" lines, where the
  // title cannot decide the order.
  const MonthEventLine taskLine{.id = CalendarEvent::taskUUID("t1"), .title = "Same", .isAllDay = true,
                                .colorHex = "#123456", .dayStart = t(3, 31)};
  const auto summaries = build(berlin, events, t(3, 1), t(3, 31), {ana}, {taskLine});
  // Clipping to the window limits the days that get lines, not the span they report: the first
  // line belongs to 1 March but still says 20 February.
  EXPECT_EQ(digest(summaries, berlin).front(), "03-01 00:00 allDay Long [02-20 00:00 .. 03-03 00:00)");
  const MonthDaySummary& last = summaries.at(t(3, 31));
  std::vector<std::string> allDay;
  // The overlay flag has to be tested first, because an overlay line has no external event id
  // either and would otherwise be labelled a task.
  for (const auto& line : last.allDay) allDay.push_back(line.title + (line.isReferenceOverlay ? "/overlay" : line.externalEventID ? "" : "/task"));
  // Titles sort without regard to case, and equal titles go own event, overlay, task.
  EXPECT_EQ(allDay, (Lines{"Alpha", "beta", "Same", "Same/overlay", "Same/task"}));
  std::vector<std::string> timed;
  for (const auto& line : last.timed) timed.push_back(line.title);
  // "Carry" comes first as it runs on from the evening before. The two 09:00 events differ only in
  // case, so their titles count as equal and y stays ahead of z.
  EXPECT_EQ(timed, (Lines{"Carry", "early", "Early", "Late"}));
  // 1 April lies one day past the inclusive end, so it must have no entry at all, not even an
  // empty one.
  EXPECT_FALSE(summaries.contains(t(4, 1)));

  // The overlay's copy of the user's own event is a second, half-transparent line with its own id.
  const MonthEventLine& own = last.allDay[2];
  const MonthEventLine& reference = last.allDay[3];
  EXPECT_NE(own.id, reference.id);
  EXPECT_EQ(own.id, CalendarEvent::taskUUID("s"));
  // The id is derived from the participant's address, the event's id and its start in seconds,
  // here "1743372000.0" for Berlin's midnight on 31 March. Changing this format changes the ids of
  // overlay lines.
  EXPECT_EQ(reference.id, CalendarEvent::taskUUID("ana@example.com|s|" + fmt::format("{}.0", t(3, 31).timeIntervalSince1970())));
  EXPECT_EQ(reference.colorHex, "#00AA00");
  EXPECT_DOUBLE_EQ(reference.color.opacity, 0.5);
  EXPECT_FALSE(reference.externalEventID.has_value());
  // The same busy time of two participants is shown once for each.
  PlannerAvailabilityOverlayParticipant ben{"ben@example.com", "Ben", "#AA0000", ana.events};
  const auto both = build(berlin, {}, t(3, 1), t(3, 31), {ana, ben});
  ASSERT_EQ(both.at(t(3, 31)).allDay.size(), 2U);
  EXPECT_NE(both.at(t(3, 31)).allDay[0].id, both.at(t(3, 31)).allDay[1].id);
}

// Items that began centuries before the window (a local all-day span from the year 1, a Google
// one, a timed one) get the window's days, each line still naming the item's own first day.
TEST(MonthDaySummaryBuilder, AnItemThatBeganLongAgoGetsOnlyTheWindowsDays) {
  const auto berlin = calendarIn("Europe/Berlin");
  const Platform::Date windowStart = wallTime(berlin, 2025, 3, 1), windowEnd = wallTime(berlin, 2025, 3, 3);
  struct Row {
    const char* name;
    ZelCore::Event event;
  };
  const Row rows[] = {
      {"local all-day from the year 1 to 2100",
       event("l", "Era", wallTime(berlin, 1, 1, 1), wallTime(berlin, 2100, 1, 1), true)},
      {"Google all-day from the year 1 to 2100",
       event("g", "Era", wallTime(berlin, 1, 1, 1), wallTime(berlin, 2100, 1, 1), true, true)},
      {"timed from the year 1 to 2100", event("t", "Era", wallTime(berlin, 1, 1, 1, 9), wallTime(berlin, 2100, 1, 1))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto summaries = build(berlin, {row.event}, windowStart, windowEnd);
    std::vector<Platform::Date> days;
    for (const auto& [day, summary] : summaries) {
      days.push_back(day);
      // An item's lines are looked for in the list that matches its kind.
      for (const auto& line : row.event.isAllDay ? summary.allDay : summary.timed) {
        EXPECT_FALSE(line.start) << "no day of the window is the item's first";
        // A missing true start falls back to windowStart, which is not less than itself, so its
        // absence fails the check too.
        if (row.event.isAllDay) EXPECT_LT(line.allDayTrueStart.value_or(windowStart), windowStart);
      }
    }
    // Sorted first so that the comparison does not rely on the map's iteration order.
    std::ranges::sort(days);
    EXPECT_EQ(days, (std::vector<Platform::Date>{windowStart, wallTime(berlin, 2025, 3, 2), windowEnd}));
  }
}

TEST(MonthDaySummaryBuilder, CarriesTheUsersOwnAnswer) {
  const auto berlin = calendarIn("Europe/Berlin");
  ZelCore::Event invited = event("i", "Review", wallTime(berlin, 2025, 3, 10, 9), wallTime(berlin, 2025, 3, 10, 10));
  // Bo comes first and has accepted, but the fifth argument marks the second attendee as the user,
  // so the line must carry "declined".
  invited.attendees = {ZelCore::Participant(std::nullopt, std::nullopt, "Bo", "bo@example.com", false, ZelCore::ResponseStatus::accepted),
                       ZelCore::Participant(std::nullopt, std::nullopt, "Me", "me@example.com", true, ZelCore::ResponseStatus::declined)};
  ZelCore::Event mine = event("m", "Focus", wallTime(berlin, 2025, 3, 10, 11), wallTime(berlin, 2025, 3, 10, 12));
  const auto summaries = build(berlin, {invited, mine}, wallTime(berlin, 2025, 3, 1), wallTime(berlin, 2025, 4, 1));
  const auto& timed = summaries.at(wallTime(berlin, 2025, 3, 10)).timed;
  // Stops the test before the indexing below; index 0 is the 09:00 event and index 1 the 11:00
  // one.
  ASSERT_EQ(timed.size(), 2U);
  EXPECT_EQ(timed[0].selfResponseStatus, ZelCore::ResponseStatus::declined);
  EXPECT_EQ(timed[0].externalEventID, "i");
  EXPECT_FALSE(timed[1].selfResponseStatus.has_value());
}

// The mapper keeps tasks whose dates touch the window and leaves out those lacking a date, deleted
// or outside it.
TEST(MonthTaskEventMapper, GivesEachDatedTaskOneLineOnItsFirstDayInItsProjectsColour) {
  const auto berlin = calendarIn("Europe/Berlin");
  auto t = [&](int month, int day, int hour = 0) { return wallTime(berlin, 2025, month, day, hour); };
  auto project = [](std::string id, std::string color) {
    return ZelCore::Project("", false, std::move(color), std::nullopt, "", "", std::move(id), 0, false, false, "", {}, id);
  };
  const Platform::IdentifiedArray<ZelCore::Project> projects{project("work", "#AA0000"), project("home", "#00AA00")};
  // "completed" is not one of the projects, so the colour must come from the project the task had
  // before it was done: "home", green.
  auto done = task("done", "Filed", t(3, 5, 9), t(3, 5, 10), "completed");
  done.beforeDoneProjectID = "home";
  // Its earlier project is not in the list, which leaves the mapper's fallback colour.
  auto doneGone = task("done2", "Orphan", t(3, 5, 9), t(3, 5, 10), "completed");
  doneGone.beforeDoneProjectID = "vanished";
  // "Undated" and "Half" each lack one of the two dates and are dropped, "Binned" for its
  // "deleted" project, and "Outside" because 2 April is past the end. "Lost" lasts three days but
  // gets a single line, on the 7th.
  const std::vector<ZelCore::TaskDo> tasks{
      task("early", "Early", t(2, 25, 9), t(3, 2, 9), "work"),  // starts before the window, ends inside
      task("untitled", "", t(3, 6, 9), t(3, 6, 10), "work"),
      task("undated", "Undated", std::nullopt, t(3, 6)),
      task("half", "Half", t(3, 6), std::nullopt),
      task("bin", "Binned", t(3, 6, 9), t(3, 6, 10), "deleted"),
      task("outside", "Outside", t(4, 2), t(4, 3), "work"),
      task("edge", "Edge", t(4, 1), t(4, 1), "work"),  // on the inclusive end
      done,
      doneGone,
      task("lost", "Lost", t(3, 7, 9), t(3, 9, 10), "nowhere"),
  };
  // The last argument is the colour for tasks whose project cannot be found.
  const MonthTaskEventMapper mapper{berlin, berlin.timeZone(), "#0000AA"};
  const auto lines = mapper.lines(tasks, projects, t(3, 1), t(4, 1));
  struct Expected {
    std::string title;
    std::string colorHex;
    Platform::Date day;
  };
  // Lines follow the input order, not the date: "Edge" on 1 April precedes "Filed" on 5 March.
  // "Early" keeps 25 February although the window starts on 1 March, and an empty title becomes
  // "Task".
  const std::vector<Expected> expected{{"Early", "#AA0000", t(2, 25)}, {"Task", "#AA0000", t(3, 6)},
                                       {"Edge", "#AA0000", t(4, 1)},   {"Filed", "#00AA00", t(3, 5)},
                                       {"Orphan", "#0000AA", t(3, 5)}, {"Lost", "#0000AA", t(3, 7)}};
  // Must hold before the loop, which indexes expected by the position in lines.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(lines[i].title, expected[i].title);
    EXPECT_EQ(lines[i].colorHex, expected[i].colorHex);
    EXPECT_EQ(lines[i].dayStart, expected[i].day);
    EXPECT_FALSE(lines[i].isAllDay);
    EXPECT_FALSE(lines[i].externalEventID.has_value());
    EXPECT_TRUE(lines[i].start.has_value());
  }
  EXPECT_EQ(lines[0].id, CalendarEvent::taskUUID("early"));
}

}  // namespace
