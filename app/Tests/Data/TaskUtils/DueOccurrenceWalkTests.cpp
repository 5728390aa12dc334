/*
 * Checks how the missed days of a repeating task become plain one-off tasks, and how a list of
 * known tasks stops a day from being filled twice. The local helper drives the loop: ask the walk
 * for a due day, ask the list whether that day is covered, create and append an instance if not,
 * then advance. The list is passed by reference, so a later pass sees what an earlier one made.
 * Days are compared as text in the calendar's own zone, which exposes clock changes at midnight.
 */
#include "app/Sources/Data/TaskUtils/DueOccurrenceWalk.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "app/Sources/Data/TaskUtils/KnownTaskList.hpp"
#include "platform/Base/Calendar.hpp"

namespace {

using Platform::Calendar;
using Platform::Date;
using Vorna::DueOccurrenceWalk;
using Vorna::KnownTaskList;
using ZelCore::Recurrence;
using ZelCore::TaskDo;
using Frequency = Recurrence::Frequency;

Calendar calendarIn(const char* zone) {
  return Calendar(*Platform::TimeZone::fromIdentifier(zone), Platform::Locale("en_US"));
}

Date at(const Calendar& calendar, int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  Platform::DateComponents components;
  components.year = year;
  components.month = month;
  components.day = day;
  components.hour = hour;
  components.minute = minute;
  components.second = second;
  return *calendar.dateFrom(components);
}

// Keeps the hour in the text so that a day whose midnight does not exist shows up as 1h instead of
// 0h. Numbers are not padded: 10 May 2024 at midnight reads "2024-5-10 0h".
std::string dayText(const Calendar& calendar, Date date) {
  const auto c = calendar.dateComponents({Calendar::Component::year, Calendar::Component::month,
                                          Calendar::Component::day, Calendar::Component::hour},
                                         date);
  return std::to_string(*c.year) + "-" + std::to_string(*c.month) + "-" + std::to_string(*c.day) + " " +
         std::to_string(*c.hour) + "h";
}

TaskDo repeating(std::string id, std::string title, Recurrence rule, Date created,
                 std::optional<Date> cursor = std::nullopt) {
  TaskDo task;
  task.id = std::move(id);
  task.title = std::move(title);
  task.projectID = "p1";
  task.sectionID = "p1";
  task.recurrence = std::move(rule);
  task.isRepeating = true;
  task.creationDate = created;
  task.lastRepeatDate = cursor;
  return task;
}

// Carries no rule, and puts projectID into sectionID too, so passing "completed" or "deleted"
// moves the task wholly into that list.
TaskDo plain(std::string id, std::string title, std::optional<Date> start, std::string projectID = "p1") {
  TaskDo task;
  task.id = std::move(id);
  task.title = std::move(title);
  task.projectID = projectID;
  task.sectionID = projectID;
  task.startDate = start;
  return task;
}

// What a pass does with one repeating task, minus the store: the days it creates, in order, and
// the cursor it keeps.
struct WalkResult {
  std::vector<std::string> created;
  std::string cursor;
};

// Instances go into the caller's list, so calling this again with the same list tests that a
// repeated pass creates nothing.
WalkResult walk(const TaskDo& task, const Calendar& calendar, Date now, KnownTaskList& known) {
  WalkResult result;
  DueOccurrenceWalk walk(task, calendar, now);
  int n = 0;
  while (const auto day = walk.dueDay()) {
    if (!known.coversDay(task, *day, calendar)) {
      const TaskDo instance = walk.makeInstance(task.id + "-" + std::to_string(n++));
      result.created.push_back(dayText(calendar, *instance.startDate));
      known.append(instance);
    }
    // Runs for covered days too; otherwise dueDay would keep offering the same day and the loop
    // would not end.
    walk.advance();
  }
  // Read after the loop, when currentDay is the last day passed, or the starting day if nothing
  // was due.
  result.cursor = dayText(calendar, walk.currentDay());
  return result;
}

Recurrence daily(std::int64_t interval = 1) { return Recurrence(Frequency::daily, interval); }
// Day -1 counts back from the end of the month, which gives 31 January, 29 February and 31 March
// in 2024.
Recurrence lastOfMonth() {
  return Recurrence(Frequency::monthly, 1, {}, Recurrence::MonthlyDayOfMonth{{-1}});
}

struct Case {
  const char* name;
  const char* zone;
  Recurrence rule;
  std::array<int, 3> created;
  std::optional<std::array<int, 3>> cursor;  // noon of that day when set
  std::array<int, 4> now;                    // y, m, d, hour
  std::vector<std::string> expected;
  std::string expectedCursor;
};

TEST(DueOccurrenceWalk, CreatesEachDueDayUpToTodayOnce) {
  // With daily(3) and a cursor on 9 May the next due day is 12 May, so nothing is created on 10
  // May, although that is nine days after creation: the interval runs from the cursor. In Sao
  // Paulo the clock jumps from 0:00 to 1:00 on 4 November 2018, so that day starts at 1h; the next
  // one must be back at 0h, which adding 24 hours would miss.
  const std::vector<Case> cases = {
      {"new daily task gets today", "Europe/Berlin", daily(), {2024, 5, 10}, std::nullopt, {2024, 5, 10, 15},
       {"2024-5-10 0h"}, "2024-5-10 0h"},
      {"cursor three days back", "Europe/Berlin", daily(), {2024, 5, 1}, std::array{2024, 5, 7}, {2024, 5, 10, 8},
       {"2024-5-8 0h", "2024-5-9 0h", "2024-5-10 0h"}, "2024-5-10 0h"},
      {"nothing due yet: cursor becomes yesterday", "Europe/Berlin",
       Recurrence(Frequency::weekly, 1, {ZelCore::Weekday::monday}), {2024, 5, 10}, std::nullopt,
       {2024, 5, 10, 9}, {}, "2024-5-9 0h"},
      {"nothing due, cursor kept", "Europe/Berlin", daily(3), {2024, 5, 1}, std::array{2024, 5, 9},
       {2024, 5, 10, 9}, {}, "2024-5-9 0h"},
      {"month ends, leap February", "Europe/Berlin", lastOfMonth(), {2024, 1, 5}, std::array{2024, 1, 30},
       {2024, 3, 31, 23}, {"2024-1-31 0h", "2024-2-29 0h", "2024-3-31 0h"}, "2024-3-31 0h"},
      {"spring forward in Berlin", "Europe/Berlin", daily(), {2024, 3, 1}, std::array{2024, 3, 29},
       {2024, 4, 1, 10}, {"2024-3-30 0h", "2024-3-31 0h", "2024-4-1 0h"}, "2024-4-1 0h"},
      {"fall back in New York", "America/New_York", daily(), {2024, 10, 1}, std::array{2024, 11, 2},
       {2024, 11, 4, 23}, {"2024-11-3 0h", "2024-11-4 0h"}, "2024-11-4 0h"},
      {"midnight skipped in Sao Paulo", "America/Sao_Paulo", daily(), {2018, 10, 1}, std::array{2018, 11, 2},
       {2018, 11, 5, 12}, {"2018-11-3 0h", "2018-11-4 1h", "2018-11-5 0h"}, "2018-11-5 0h"},
      {"every second day from the anchor", "UTC", daily(2), {2024, 5, 1}, std::array{2024, 5, 1},
       {2024, 5, 6, 12}, {"2024-5-3 0h", "2024-5-5 0h"}, "2024-5-5 0h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Calendar calendar = calendarIn(c.zone);
    std::optional<Date> cursor;
    // The cursor is set at noon while the expected one is at 0h, so the walk must reduce it to the
    // start of its day.
    if (c.cursor) cursor = at(calendar, (*c.cursor)[0], (*c.cursor)[1], (*c.cursor)[2], 12);
    const TaskDo task =
        repeating("r", "Water plants", c.rule, at(calendar, c.created[0], c.created[1], c.created[2], 9), cursor);
    const Date now = at(calendar, c.now[0], c.now[1], c.now[2], c.now[3]);
    KnownTaskList known;
    const WalkResult first = walk(task, calendar, now, known);
    EXPECT_THAT(first.created, testing::ElementsAreArray(c.expected));
    EXPECT_EQ(first.cursor, c.expectedCursor);

    // A second pass, from the kept cursor or from the old one (a cursor save that never landed),
    // makes nothing new.
    TaskDo moved = task;
    // Repeats the walk without creating tasks to get the final cursor as a Date, since WalkResult
    // holds it as text.
    DueOccurrenceWalk finished(task, calendar, now);
    while (finished.dueDay()) finished.advance();
    moved.lastRepeatDate = finished.currentDay();
    EXPECT_THAT(walk(moved, calendar, now, known).created, testing::IsEmpty());
    EXPECT_THAT(walk(task, calendar, now, known).created, testing::IsEmpty());
  }
}

TEST(DueOccurrenceWalk, InstanceIsAPlainCopyWithItsReminderMovedOntoTheDay) {
  const Calendar calendar = calendarIn("Europe/Berlin");
  // A cursor on 30 March and a now on 31 March leave one due day, the one on which Berlin goes to
  // summer time.
  TaskDo task = repeating("r", "Standup", daily(), at(calendar, 2024, 3, 1, 8), at(calendar, 2024, 3, 30, 0));
  task.reminder = at(calendar, 2024, 3, 2, 9, 30, 45);
  task.notes = "notes";
  task.tags = {"t1"};
  task.index = 4096;
  task.endRepeatDate = at(calendar, 2024, 3, 3);  // in the past: generation ignores it
  task.startDate = at(calendar, 2024, 4, 20);    // in the future: likewise

  DueOccurrenceWalk walk(task, calendar, at(calendar, 2024, 3, 31, 12));
  ASSERT_TRUE(walk.dueDay());
  const TaskDo instance = walk.makeInstance("NEW");

  // Starting from a full copy means that a field not changed below, such as notes, tags, index or
  // endRepeatDate, must carry over as it is.
  TaskDo expected = task;
  expected.id = "NEW";
  expected.startDate = at(calendar, 2024, 3, 31);
  expected.recurrence.reset();
  expected.isRepeating = false;
  expected.lastRepeatDate.reset();
  // The 45 seconds of the original reminder are dropped: 9:30:45 on 2 March becomes 9:30:00 on 31
  // March.
  expected.reminder = at(calendar, 2024, 3, 31, 9, 30);  // summer time now, same wall time
  EXPECT_EQ(instance, expected);

  task.reminder.reset();
  EXPECT_EQ(DueOccurrenceWalk::moveDateToDay(task, calendar, at(calendar, 2024, 3, 31)), std::nullopt);
}

TEST(KnownTaskList, CoversADayByTitleAndDayOnly) {
  const Calendar calendar = calendarIn("Europe/Berlin");
  const Date day = at(calendar, 2024, 5, 10);
  const TaskDo task = repeating("r", "Caf\u00e9", daily(), at(calendar, 2024, 5, 1));
  TaskDo withRule = plain("x", "Caf\u00e9", at(calendar, 2024, 5, 10, 7));
  withRule.recurrence = daily();
  TaskDo completed = plain("c", "Caf\u00e9", at(calendar, 2024, 5, 10, 23, 59), "completed");
  completed.done = true;

  struct Row {
    const char* name;
    TaskDo known;
    bool covers;
  };
  // Both spellings of the accented title match, one with a single code point and one with e plus a
  // combining accent, but "cafe" does not. The row with id "r" has no rule, so its id is what
  // excludes it; the row with a rule has another id, so there it is the rule.
  const std::vector<Row> rows = {
      {"same title, any time of day", plain("a", "Caf\u00e9", at(calendar, 2024, 5, 10, 18)), true},
      {"canonically equal title", plain("a", "Cafe\u0301", at(calendar, 2024, 5, 10, 1)), true},
      {"in the completed list", completed, true},
      {"in another project", plain("a", "Caf\u00e9", at(calendar, 2024, 5, 10, 8), "p2"), true},
      {"in the recently deleted list", plain("a", "Caf\u00e9", at(calendar, 2024, 5, 10, 8), "deleted"), false},
      {"without a start date", plain("a", "Caf\u00e9", std::nullopt), false},
      {"another day", plain("a", "Caf\u00e9", at(calendar, 2024, 5, 11, 0)), false},
      {"other title", plain("a", "cafe", at(calendar, 2024, 5, 10, 8)), false},
      {"the repeating task itself", plain("r", "Caf\u00e9", at(calendar, 2024, 5, 10, 8)), false},
      {"a task with a rule", withRule, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A list built with the task and a list that gets it after its first lookup must give the same
    // answer; the second fails if append does not update the index.
    KnownTaskList before({row.known});
    EXPECT_EQ(before.coversDay(task, day, calendar), row.covers);
    KnownTaskList after;  // appended once the index exists
    EXPECT_FALSE(after.coversDay(task, day, calendar));
    after.append(row.known);
    EXPECT_EQ(after.coversDay(task, day, calendar), row.covers);
  }
}

TEST(KnownTaskList, TwoRepeatingTasksWithOneTitleShareTheirDays) {
  const Calendar calendar = calendarIn("UTC");
  const Date now = at(calendar, 2024, 5, 10, 12);
  const TaskDo first = repeating("r1", "Gym", daily(), at(calendar, 2024, 5, 1), at(calendar, 2024, 5, 8));
  const TaskDo second = repeating("r2", "Gym", daily(), at(calendar, 2024, 5, 1), at(calendar, 2024, 5, 7));
  KnownTaskList known;
  EXPECT_THAT(walk(first, calendar, now, known).created, testing::ElementsAre("2024-5-9 0h", "2024-5-10 0h"));
  // The second task is due on 8, 9 and 10 May, but the first has already filled the 9th and 10th.
  // Its cursor still reaches the 10th because covered days are advanced over.
  const WalkResult result = walk(second, calendar, now, known);
  EXPECT_THAT(result.created, testing::ElementsAre("2024-5-8 0h"));
  EXPECT_EQ(result.cursor, "2024-5-10 0h");
  EXPECT_EQ(known.size(), 3u);
}

}  // namespace
