/*
 * Pins down how a day's tasks are filtered by a display option, grouped into one list per project
 * and, in one view, pinned by deadline. Small tables put a single task at fixed wall times in a
 * named zone and ask the builder's includes about it, so clock changes and year ends are exact.
 * The large test then takes includes as given and rebuilds the expected lists from it, checking
 * order, completeness and the cached build. The last test covers the option names and their
 * subtitles. Each test makes its own calendar, moment and tasks, so the tests can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "app/Sources/DayTasks/DayTasksSectionsBuilder.hpp"
#include "app/Sources/DayTasks/DayTasksSectionsCache.hpp"
#include "app/Sources/DayTasks/TodayDisplayOption.hpp"
#include "app/Tests/Today/TodayTestSupport.hpp"
#include "bench/TodaySampleTasks.hpp"

namespace {

using namespace Vorna;
using namespace Vorna::Testing;
using ZelCore::Area;
using ZelCore::Project;
using ZelCore::TaskDo;
using Input = DayTasksSectionsBuilder::Input;

// The element type is written out at calls with a braced list, array<Area>({...}), because it
// cannot be deduced from braces; a named vector needs no type.
template <class T>
Platform::IdentifiedArray<T> array(std::vector<T> v) {
  return Platform::IdentifiedArray<T>(std::move(v));
}

std::vector<std::string> ids(const ListedTasks& tasks) { return tasks.ids(); }
std::vector<std::string> listIDs(const DayTasksSections& s) { return s.projectTaskLists.ids(); }

// Everything a list would show for one task in the inbox, flattened: card first, then lists.
std::vector<std::string> shown(const DayTasksSections& sections) {
  std::vector<std::string> out = ids(sections.deadlineTasks);
  for (const ProjectTasksList& list : sections.projectTaskLists) {
    for (const TaskDo& task : list.tasks) out.push_back(task.id);
  }
  return out;
}

TEST(DayTasksSectionsBuilder, ListsFollowAreaAndProjectOrderWithTheBuiltInInboxFirst) {
  const auto calendar = calendarIn("Europe/Berlin");
  const Platform::Date now = wallTime(calendar, 2025, 6, 10, 9);
  const DayTasksSectionsBuilder builder{calendar, now};
  // A stored record for the inbox with another title, in an area at index 9. The result must still
  // open with the built-in inbox, so neither the record's title nor its area's place may count.
  Project inboxRecord = makeProject("inbox", "baseProjects");
  inboxRecord.title = "Renamed inbox";
  // Both collections are given out of order. Sorting areas by index puts A1 before A2, and within
  // A1 index 1 comes before 5, which yields P1, P2, P3.
  const auto areas = array<Area>({makeArea("A2", 2), makeArea("A1", 1), makeArea("baseProjects", 9)});
  const auto projects = array<Project>({makeProject("P3", "A2", 0), makeProject("P2", "A1", 5), makeProject("P1", "A1", 1),
                                        makeProject("orphan", "gone"), makeProject("completed", "A1"), inboxRecord});
  std::vector<TaskDo> tasks;
  // Three of these get no list although each has a task that passes: orphan names an area that is
  // not in the collection, completed has a record in A1 but is left out all the same, and deleted
  // has no record.
  for (const char* project : {"P3", "P2", "P1", "orphan", "completed", "deleted", "inbox", "P1"}) {
    // The id ends in the task's position, which keeps the two P1 tasks apart: they stand at
    // positions 2 and 7, so their ids are "P12" and "P17".
    TaskDo task = makeTask(std::string(project) + std::to_string(tasks.size()), project);
    task.startDate = now;
    tasks.push_back(task);
  }
  const Input input{.date = now, .displayOption = "allTasks"};
  const DayTasksSections sections = builder.build(areas, projects, array(tasks), input);

  EXPECT_EQ(listIDs(sections), (std::vector<std::string>{"inbox", "P1", "P2", "P3"}));
  EXPECT_EQ(sections.projectTaskLists[0].project, Project::makeBaseProject("inbox"));
  // Tasks keep the collection's order within their list.
  EXPECT_EQ(ids(sections.projectTaskLists[1].tasks), (std::vector<std::string>{"P12", "P17"}));
  EXPECT_TRUE(sections.deadlineTasks.empty());

  // Areas and projects without tasks produce nothing at all, not a row of empty lists.
  EXPECT_TRUE(builder.build(areas, projects, {}, input).empty());
  EXPECT_TRUE(builder.build({}, {}, array(tasks), input).projectTaskLists.size() == 1);  // the inbox alone
}

// One task in the inbox, tested under an option for the list's date; `now` is Saturday 29 March
// 2025, 10:00 in Berlin (the next night springs forward).
struct InclusionRow {
  const char* name;
  // Edits a task that has no dates yet; the calendar is passed for rows that count days from now.
  std::function<void(TaskDo&, const Platform::Calendar&)> setUp;
  const char* option;
  bool expected;
  // Moves the list's date away from now, which itself stays fixed for the whole table.
  int dateOffsetDays = 0;
  bool showPreviousDays = false;
};

TEST(DayTasksSectionsBuilder, TheOptionRulesDecideWhichTasksPass) {
  const auto cal = calendarIn("Europe/Berlin");
  // Fixed to March 2025, so rows that need an April day call wallTime themselves. The rows capture
  // this helper, the calendar and now by reference and are therefore usable only inside this test.
  const auto at = [&](int day, int hour, int minute = 0) { return wallTime(cal, 2025, 3, day, hour, minute); };
  // Ten o'clock leaves room on both sides: a timed end at 09:00 has passed, one at 11:00 has not,
  // and one at exactly 10:00 counts as passed. Seven days on is 5 April 10:00, which is already
  // too late for a start under thisWeek, unless a deadline that day lets the task in.
  const Platform::Date now = at(29, 10);
  // Take the task started on 28 March with offset 2: the list is for 31 March, so the task fails
  // without previous days and passes with them. Option texts match exactly. "Today" names no
  // option, which leaves the plain date rule: a start on 29 March at 20:00 passes, one on 28 March
  // does not, though the real "today" option would take it.
  const std::vector<InclusionRow> rows = {
      {"no dates: only all tasks", [](TaskDo&, auto&) {}, "today", false},
      {"no dates under allTasks", [](TaskDo&, auto&) {}, "allTasks", true},
      {"starts today", [&](TaskDo& t, auto&) { t.startDate = at(29, 18); }, "today", true},
      {"started yesterday, previous days shown", [&](TaskDo& t, auto&) { t.startDate = at(28, 9); }, "today", true, 0, true},
      {"started yesterday on today's date", [&](TaskDo& t, auto&) { t.startDate = at(28, 9); }, "today", true},
      {"started yesterday, a later date, no previous days", [&](TaskDo& t, auto&) { t.startDate = at(28, 9); }, "today", false, 2},
      {"started yesterday, a later date, previous days", [&](TaskDo& t, auto&) { t.startDate = at(28, 9); }, "today", true, 2, true},
      {"starts tomorrow", [&](TaskDo& t, auto&) { t.startDate = at(30, 9); }, "today", false},
      {"deadline past, no start", [&](TaskDo& t, auto&) { t.deadline = at(20, 12); }, "today", true},
      {"repeating task out of today", [&](TaskDo& t, auto&) { t.startDate = now; t.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1); }, "today", false},
      {"repeating task in all tasks", [&](TaskDo& t, auto&) { t.startDate = now; t.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1); }, "allTasks", true},
      {"timed start is hidden", [&](TaskDo& t, auto&) { t.startDate = now; t.startDateIncludesTime = true; }, "allTasks", false},
      {"timed end not passed", [&](TaskDo& t, auto&) { t.startDate = at(29, 8); t.endDate = at(29, 11); t.endDateIncludesTime = true; }, "today", false},
      {"timed end passed", [&](TaskDo& t, auto&) { t.startDate = at(29, 8); t.endDate = at(29, 9); t.endDateIncludesTime = true; }, "today", true},
      {"timed end exactly now", [&](TaskDo& t, auto&) { t.startDate = at(29, 8); t.endDate = now; t.endDateIncludesTime = true; }, "today", true},
      {"timed end without end date", [&](TaskDo& t, auto&) { t.startDate = at(29, 8); t.endDateIncludesTime = true; }, "today", false},
      {"a text that names no option uses the date rule only", [&](TaskDo& t, auto&) { t.startDate = at(28, 9); }, "Today", false},
      {"no option text, start on the date", [&](TaskDo& t, auto&) { t.startDate = at(29, 20); }, "Today", true},
      {"tomorrow: deadline tomorrow, no start", [&](TaskDo& t, auto&) { t.deadline = at(30, 12); }, "tomorrow", false},
      {"tomorrow: starts today, deadline tomorrow", [&](TaskDo& t, auto&) { t.startDate = now; t.deadline = at(30, 12); }, "tomorrow", true},
      {"tomorrow: starts tomorrow across the clock change", [&](TaskDo& t, auto&) { t.startDate = at(30, 8); }, "tomorrow", true},
      {"overdue: deadline yesterday, no reminder", [&](TaskDo& t, auto&) { t.deadline = at(28, 12); }, "overdue", false},
      {"overdue: future reminder, deadline yesterday", [&](TaskDo& t, auto&) { t.deadline = at(28, 12); t.reminder = at(31, 9); }, "overdue", true},
      {"overdue: reminder and deadline on the date", [&](TaskDo& t, auto&) { t.deadline = at(29, 23); t.reminder = at(31, 9); }, "overdue", true},
      {"overdue: passed reminder", [&](TaskDo& t, auto&) { t.reminder = at(29, 8); }, "overdue", true},
      {"overdue: future reminder only", [&](TaskDo& t, auto&) { t.reminder = at(29, 11); }, "overdue", false},
      {"this week: date-only start three days ago", [&](TaskDo& t, auto&) { t.startDate = at(26, 0); }, "thisWeek", true},
      {"this week: the same whatever the date", [&](TaskDo& t, auto&) { t.startDate = at(26, 0); }, "thisWeek", true, 9},
      {"this week: start exactly seven days on", [&](TaskDo& t, auto& c) { t.startDate = *c.dateByAdding(Platform::Calendar::Component::day, 7, now); }, "thisWeek", false},
      {"this week: deadline on the seventh day lets it in", [&](TaskDo& t, auto& c) { t.startDate = *c.dateByAdding(Platform::Calendar::Component::day, 7, now); t.deadline = wallTime(cal, 2025, 4, 5, 23); }, "thisWeek", true},
      {"this week: deadline but no start", [&](TaskDo& t, auto&) { t.deadline = at(30, 12); }, "thisWeek", false},
      {"this week: in six days", [&](TaskDo& t, auto&) { t.startDate = wallTime(cal, 2025, 4, 4, 9); }, "thisWeek", true},
  };
  for (const InclusionRow& row : rows) {
    SCOPED_TRACE(row.name);
    TaskDo task = makeTask("T", "inbox");
    row.setUp(task, cal);
    // Calendar days are added, not multiples of 24 hours, so an offset of 2 gives 31 March at
    // 10:00 even though the night between loses an hour.
    const Input input{.date = *cal.dateByAdding(Platform::Calendar::Component::day, row.dateOffsetDays, now),
                      .displayOption = row.option,
                      .showPreviousDays = row.showPreviousDays,
                      .context = DayTasksContext::standard};
    const DayTasksSectionsBuilder builder{cal, now};
    EXPECT_EQ(builder.includes(task, input), row.expected);
    // The inbox needs no record and the standard context pins nothing, so with one task the build
    // is empty exactly when includes says no. This ties the two entry points together.
    EXPECT_EQ(builder.build({}, {}, array<TaskDo>({task}), input).empty(), !row.expected);
  }
}

// Day arithmetic is by calendar days in the zone: a day of 23 or 25 hours, and a midnight that
// does not exist, still give the right "tomorrow", "same day" and start of day.
struct DayRow {
  // The list's date has whole hours only, while the start also has minutes, for cases such as
  // 23:30 and 00:30 close to midnight.
  const char* name;
  const char* zone;
  int date[4];   // year, month, day, hour of the list's date (and of now)
  int start[5];  // year, month, day, hour, minute of the task's start
  const char* option;
  bool expected;
};

TEST(DayTasksSectionsBuilder, DaysAreCalendarDaysAcrossClockChangesAndYearEnds) {
  // The Berlin rows catch a "tomorrow" made by adding 24 hours. From 29 March 23:00 that lands on
  // 31 March 00:00, because 30 March has 23 hours, and the wrong day would pass. From 26 October
  // 00:00 it lands on 26 October 23:00, because that day has 25, and the next day would be missed.
  const std::vector<DayRow> rows = {
      {"Berlin spring: tomorrow from late evening", "Europe/Berlin", {2025, 3, 29, 23}, {2025, 3, 30, 8, 0}, "tomorrow", true},
      {"Berlin spring: the day after is not tomorrow", "Europe/Berlin", {2025, 3, 29, 23}, {2025, 3, 31, 0, 30}, "tomorrow", false},
      {"Berlin autumn: tomorrow from just after midnight", "Europe/Berlin", {2025, 10, 26, 0}, {2025, 10, 27, 9, 0}, "tomorrow", true},
      {"Berlin autumn: the long day is one day", "Europe/Berlin", {2025, 10, 26, 1}, {2025, 10, 26, 23, 30}, "today", true},
      {"Santiago: the skipped midnight starts the day at one", "America/Santiago", {2025, 9, 6, 12}, {2025, 9, 7, 1, 0}, "tomorrow", true},
      {"Santiago: the evening before is another day", "America/Santiago", {2025, 9, 7, 12}, {2025, 9, 6, 23, 30}, "tomorrow", false},
      {"year end: tomorrow is in the new year", "Europe/Berlin", {2025, 12, 31, 23}, {2026, 1, 1, 0, 0}, "tomorrow", true},
      {"year end: a start after midnight is not today", "Europe/Berlin", {2025, 12, 31, 23}, {2026, 1, 1, 0, 0}, "today", false},
      {"month end: tomorrow is the first", "Europe/Berlin", {2025, 2, 28, 12}, {2025, 3, 1, 7, 0}, "tomorrow", true},
  };
  for (const DayRow& row : rows) {
    SCOPED_TRACE(row.name);
    const auto cal = calendarIn(row.zone);
    const Platform::Date now = wallTime(cal, row.date[0], row.date[1], row.date[2], row.date[3]);
    TaskDo task = makeTask("T", "inbox");
    // Read in the row's own zone, like now, so both sides of the comparison are wall times of the
    // same place.
    task.startDate = wallTime(cal, row.start[0], row.start[1], row.start[2], row.start[3], row.start[4]);
    const DayTasksSectionsBuilder builder{cal, now};
    EXPECT_EQ(builder.includes(task, Input{.date = now, .displayOption = row.option}), row.expected);
  }
}

TEST(DayTasksSectionsBuilder, DeadlinesArePinnedOnlyInTheTodayViewWithHighlightingUnderToday) {
  const auto cal = calendarIn("America/Santiago");
  // 7 September 2025 begins at 01:00 in Santiago: its midnight is skipped.
  const Platform::Date now = wallTime(cal, 2025, 9, 7, 12);
  // The indexes run against the deadlines on purpose: the task due yesterday has the highest, 9,
  // and must still come first, so the index can only settle equal deadlines.
  TaskDo dueToday = makeTask("today", "inbox", 5);
  dueToday.deadline = wallTime(cal, 2025, 9, 7, 1);
  TaskDo dueYesterday = makeTask("yesterday", "inbox", 9);
  dueYesterday.deadline = wallTime(cal, 2025, 9, 6, 23, 59);
  TaskDo sameDeadlineLowerIndex = makeTask("b", "inbox", 1);
  sameDeadlineLowerIndex.deadline = dueToday.deadline;
  // Deadline and index equal those of "b", and "b" stands earlier in the collection, so "a" can
  // come first only through its id.
  TaskDo sameDeadlineSameIndex = makeTask("a", "inbox", 1);
  sameDeadlineSameIndex.deadline = dueToday.deadline;
  TaskDo dueLater = makeTask("later", "inbox");
  dueLater.deadline = wallTime(cal, 2025, 9, 9, 12);
  // The start lets this task pass under "today", while its deadline two days ahead keeps it out of
  // the pinned card.
  dueLater.startDate = now;
  const auto tasks = array<TaskDo>({dueToday, dueYesterday, sameDeadlineLowerIndex, sameDeadlineSameIndex, dueLater});
  const DayTasksSectionsBuilder builder{cal, now};

  struct Row {
    const char* name;
    DayTasksContext context;
    bool highlight;
    const char* option;
    bool pins;
  };
  // The first row meets all three conditions for pinning; each later row breaks just one of them.
  const std::vector<Row> rows = {
      {"today view, highlighting, today", DayTasksContext::todayView, true, "today", true},
      {"standard context", DayTasksContext::standard, true, "today", false},
      {"highlighting off", DayTasksContext::todayView, false, "today", false},
      {"another option", DayTasksContext::todayView, true, "allTasks", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto sections = builder.build(
        {}, {}, tasks, Input{.date = now, .displayOption = row.option, .highlightDeadlines = row.highlight, .context = row.context});
    if (row.pins) {
      EXPECT_EQ(ids(sections.deadlineTasks), (std::vector<std::string>{"yesterday", "a", "b", "today"}));
      EXPECT_EQ(ids(sections.projectTaskLists[0].tasks), (std::vector<std::string>{"later"}));
    } else {
      EXPECT_TRUE(sections.deadlineTasks.empty());
      // Without pinning no task is lost: the four that would be pinned join "later" in the inbox
      // list.
      EXPECT_EQ(shown(sections).size(), 5u);
    }
  }
  // A project whose every passing task is pinned gets no list.
  const auto onlyPinned = builder.build({}, {}, array<TaskDo>({dueToday}),
                                        Input{.date = now, .displayOption = "today", .context = DayTasksContext::todayView});
  // This input leaves highlightDeadlines unset, so the test also relies on highlighting being on
  // by default.
  EXPECT_TRUE(onlyPinned.projectTaskLists.empty());
  EXPECT_EQ(onlyPinned.deadlineTasks.size(), 1u);
}

// When Kwajalein moved across the date line (30 September 1969, 13:00 UTC) its clocks went from
// 1 October 00:00 back to 30 September 01:00: that wall day lasted 47 hours, so two of its instants
// can be nearly two days apart and still share the day.
TEST(DayTasksSectionsBuilder, AWallDayOfFortySevenHoursKeepsItsTasksTogether) {
  const auto cal = calendarIn("Pacific/Kwajalein");
  // Instants are given in seconds from 1970, negative here because the move was in 1969. Wall
  // times would not do, since most of that day's hours occur twice.
  const auto utc = [](double seconds) { return Platform::Date::fromTimeIntervalSince1970(seconds); };
  const Platform::Date now = utc(-8'071'200);              // 29 Sep 14:00 UTC: 30 Sep 01:00 (+11)
  const Platform::Date sameWallDay = utc(-7'909'200);      // 1 Oct 11:00 UTC: 30 Sep 23:00 (-12), 45 h later
  const Platform::Date nextWallDay = utc(-7'903'800);      // 1 Oct 12:30 UTC: 1 Oct 00:30 (-12)
  // Checks that the time zone data in use knows of the move. If it does not, the test stops here
  // instead of blaming the builder.
  ASSERT_TRUE(cal.isDateInSameDayAs(now, sameWallDay));
  ASSERT_FALSE(cal.isDateInSameDayAs(now, nextWallDay));
  const DayTasksSectionsBuilder builder{cal, now};
  TaskDo starts = makeTask("starts", "inbox");
  starts.startDate = sameWallDay;
  TaskDo startsNextDay = makeTask("startsNextDay", "inbox");
  // Only 90 minutes after sameWallDay and 46.5 hours after now, yet already 1 October, so it must
  // be left out. A rule based on elapsed hours would hardly part the two.
  startsNextDay.startDate = nextWallDay;
  TaskDo due = makeTask("due", "inbox");
  due.deadline = sameWallDay;
  const auto sections = builder.build({}, {}, array<TaskDo>({starts, startsNextDay, due}),
                                      Input{.date = now, .displayOption = "today", .context = DayTasksContext::todayView});
  EXPECT_EQ(ids(sections.deadlineTasks), (std::vector<std::string>{"due"}));
  EXPECT_EQ(shown(sections), (std::vector<std::string>{"due", "starts"}));
}

// A collection large enough to be read in stretches on several threads, and lists large enough to
// be copied on several: every passing task of a listed project is in its project's list, in the
// collection's order, or pinned, in deadline order; nothing else is shown.
TEST(DayTasksSectionsBuilder, ALargeBuildShowsEachPassingTaskOnceInItsOrder) {
  const auto w = TodaySample::workspace(40'000);
  const auto cal = calendarIn("Europe/Berlin");
  const DayTasksSectionsBuilder builder{cal, TodaySample::now};
  for (const char* option : {"today", "allTasks"}) {
    SCOPED_TRACE(option);
    // The today view allows pinning under "today" and not under "allTasks", so the loop covers a
    // build with pinned tasks and one without.
    const Input input{.date = TodaySample::now, .displayOption = option, .context = DayTasksContext::todayView};
    const DayTasksSections sections = builder.build(w.areas, w.projects, w.tasks, input);
    std::map<std::string, std::vector<std::string>> expected;  // by project: passing and not pinned
    // Points into w.tasks, which is not changed while these pointers are in use.
    std::vector<const TaskDo*> pinned;
    for (const TaskDo& task : w.tasks) {
      // The builder's includes looks at the task and the input, not at the project collection, so
      // the second condition drops tasks whose project has no record. The inbox is exempt because
      // it is built in.
      if (!builder.includes(task, input) || (task.projectID != "inbox" && !w.projects.contains(task.projectID))) continue;
      // Which tasks are pinned is taken from the result; the loop checks that each is a passing
      // task and that the order is right.
      if (sections.deadlineTasks.contains(task.id)) {
        pinned.push_back(&task);
      } else {
        expected[task.projectID].push_back(task.id);
      }
    }
    // Sorts with the builder's own comparison, so the expected order follows if that rule changes.
    std::stable_sort(pinned.begin(), pinned.end(),
                     [](const TaskDo* a, const TaskDo* b) { return DayTasksSectionsBuilder::deadlineOrder(*a, *b); });
    std::vector<std::string> pinnedIDs;
    for (const TaskDo* task : pinned) pinnedIDs.push_back(task->id);
    EXPECT_EQ(ids(sections.deadlineTasks), pinnedIDs);
    EXPECT_EQ(sections.deadlineTasks.empty(), option != std::string("today"));
    std::size_t listed = 0;
    for (const ProjectTasksList& list : sections.projectTaskLists) {
      EXPECT_EQ(ids(list.tasks), expected[list.id]) << list.id;
      listed += list.tasks.size();
    }
    // The loop above compares only lists that exist. The totals catch the opposite case, a project
    // with passing tasks but no list, since its tasks count here and not in listed.
    std::size_t passing = 0;
    for (const auto& [project, tasks] : expected) passing += tasks.size();
    EXPECT_EQ(listed, passing);
    if (option == std::string("allTasks")) EXPECT_GT(listed, 8'192U);  // copied on several threads

    // Kept through a cache, the instants of every stretch bound how far the clock may move.
    DayTasksSectionsCache cache;
    // Fills the cache, and must give the same sections as the build without one.
    EXPECT_EQ(builder.build(w.areas, w.projects, w.tasks, input, cache), sections);
    // The same cache serves both passes, so their order matters. One second on, part of the
    // earlier work can be kept; a second past day(0, 9) the build must not be partial.
    for (const auto& [later, partial] : {std::pair{TodaySample::now.addingTimeInterval(1), true},
                                         std::pair{TodaySample::day(0, 9).addingTimeInterval(1), false}}) {
      // The moment is fixed when a builder is made, so a moved clock needs a new one, and the
      // input's date moves with it.
      const DayTasksSectionsBuilder laterBuilder{cal, later};
      Input laterInput = input;
      laterInput.date = later;
      EXPECT_EQ(laterBuilder.build(w.areas, w.projects, w.tasks, laterInput, cache),
                laterBuilder.build(w.areas, w.projects, w.tasks, laterInput));
      // The other build in the comparison takes no cache, so this still speaks of the cached one.
      EXPECT_EQ(cache.lastBuildWasPartial(), partial);
    }
  }
}

TEST(TodayDisplayOption, RawValuesAreExactAndSubtitlesNameTheDays) {
  // Each option must survive the way to its text and back, so no two options can share a text.
  for (TodayDisplayOption option : allTodayDisplayOptions) {
    EXPECT_EQ(todayDisplayOptionFromRawValue(rawValue(option)), option);
  }
  // Case counts: the capital letter makes this text unknown, and the result is empty rather than a
  // nearest match.
  EXPECT_EQ(todayDisplayOptionFromRawValue("Today"), std::nullopt);
  const auto cal = calendarIn("Europe/Berlin");
  // 28 March 2025 is a Friday, so the subtitle names the day after the given date.
  EXPECT_EQ(subtitle(TodayDisplayOption::tomorrow, wallTime(cal, 2025, 3, 28), cal), "Saturday");
  // The range ends seven days on, not six, so 10 March gives 17; a shared month is written once.
  EXPECT_EQ(subtitle(TodayDisplayOption::thisWeek, wallTime(cal, 2025, 3, 10), cal), "10 - 17 March");
  // A week that runs into the next month names both months.
  EXPECT_EQ(subtitle(TodayDisplayOption::thisWeek, wallTime(cal, 2025, 3, 28), cal), "28 March - 4 April");
  // Overdue tasks belong to no particular day, so there is no subtitle.
  EXPECT_EQ(subtitle(TodayDisplayOption::overdue, wallTime(cal, 2025, 3, 28), cal), std::nullopt);
}

}  // namespace
