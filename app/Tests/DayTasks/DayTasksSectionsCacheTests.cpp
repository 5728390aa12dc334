#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/DayTasks/DayTasksSectionsBuilder.hpp"
#include "app/Sources/DayTasks/DayTasksSectionsCache.hpp"
#include "app/Tests/Today/TodayTestSupport.hpp"
#include "bench/TodaySampleTasks.hpp"

namespace {

using namespace Vorna;
using namespace Vorna::Testing;
using ZelCore::Project;
using ZelCore::TaskDo;
using Input = DayTasksSectionsBuilder::Input;
namespace Sample = TodaySample;

// What a list renders from: the shared values, the clock and the stored option.
struct Scene {
  Platform::IdentifiedArray<TaskDo> tasks;
  Platform::IdentifiedArray<Project> projects;
  Platform::Date now;
  std::string option;
};

struct Step {
  const char* name;
  std::function<void(Scene&)> change;
  std::optional<bool> partial;  // whether the kept sections must be changed (true) or built anew (false)
};

// The bench's workspace (at a smaller size), changed step by step as a user would: after every step the sections kept
// from the build before and changed are exactly those of a full build, under every option.
TEST(DayTasksSectionsCache, KeptSectionsAreThoseOfAFullBuildAfterEveryChange) {
  const Sample::Workspace w = Sample::workspace(3'000);
  const auto cal = calendarIn("Europe/Berlin");
  const auto moveTask = [](Scene& s, std::size_t at, auto edit) { edit(s.tasks.mutableAt(at)); };
  const std::vector<Step> steps = {
      {"a title changes", [&](Scene& s) { moveTask(s, 1'500, [](TaskDo& t) { t.title += " changed"; }); }, true},
      {"a deadline moves to today", [&](Scene& s) { moveTask(s, 17, [](TaskDo& t) { t.deadline = Sample::day(0, 1); }); }, true},
      {"and back to none", [&](Scene& s) { moveTask(s, 17, [](TaskDo& t) { t.deadline.reset(); }); }, true},
      {"a task moves to another project", [&](Scene& s) { moveTask(s, 42, [](TaskDo& t) { t.projectID = "project-7"; }); }, true},
      {"a task comes in at the front",
       [](Scene& s) {
         TaskDo task = makeTask("NEW-1", "inbox", -1);
         task.startDate = Sample::day(0, -1);
         task.deadline = Sample::day(0, 2);
         s.tasks.insert(task, 0);
       },
       true},
      {"a task is removed from the middle", [](Scene& s) { s.tasks.removeAt(1'234); }, true},
      {"a task is done",
       [&](Scene& s) {
         moveTask(s, 99, [](TaskDo& t) {
           t.done = true;
           t.projectID = "completed";
         });
       },
       true},
      {"a task repeats", [&](Scene& s) { moveTask(s, 120, [](TaskDo& t) { t.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1); }); }, true},
      {"a task gets a time", [&](Scene& s) { moveTask(s, 130, [](TaskDo& t) { t.startDateIncludesTime = true; }); }, true},
      {"twenty tasks change across the list",
       [&](Scene& s) {
         for (std::size_t i = 0; i < 20; ++i) {
           moveTask(s, i * 149 + 3, [i](TaskDo& t) {
             t.startDate = Sample::day(static_cast<int>(i % 5) - 2, 10);
             t.projectID = "project-" + std::to_string(i % 3);
           });
         }
       },
       true},
      {"every task of one project moves to another",
       [](Scene& s) {
         for (std::size_t i = 0; i < s.tasks.size(); ++i) {
           if (s.tasks[i].projectID == "project-3") s.tasks.mutableAt(i).projectID = "project-4";
         }
       },
       std::nullopt},
      {"the clock moves a second", [](Scene& s) { s.now = s.now.addingTimeInterval(1); }, true},
      {"the clock passes a task's start", [](Scene& s) { s.now = Sample::day(0, 9).addingTimeInterval(1); }, false},
      {"a title changes after a full build", [&](Scene& s) { moveTask(s, 2'000, [](TaskDo& t) { t.title = "x"; }); }, true},
      {"the projects change their order", [](Scene& s) { s.projects.mutableAt(0).index = 99; }, false},
      {"another option", [](Scene& s) { s.option = s.option == "today" ? "allTasks" : "today"; }, false},
      {"a title changes under it", [&](Scene& s) { moveTask(s, 2'500, [](TaskDo& t) { t.title = "y"; }); }, true},
      {"the next day", [](Scene& s) { s.now = s.now.addingTimeInterval(86'400); }, false},
      {"a task list that shares nothing", [](Scene& s) { s.tasks = Platform::IdentifiedArray<TaskDo>(s.tasks.elements()); }, false},
      {"a task is removed at the end", [](Scene& s) { s.tasks.removeAt(s.tasks.size() - 1); }, true},
  };
  for (const char* option : {"today", "allTasks", "tomorrow", "thisWeek", "overdue", "Today"}) {
    Scene scene{w.tasks, w.projects, Sample::now, option};
    DayTasksSectionsCache cache;
    const auto render = [&](const char* name, std::optional<bool> partial) {
      SCOPED_TRACE(std::string(option) + ": " + name);
      const DayTasksSectionsBuilder builder{cal, scene.now};
      const Input input{.date = scene.now,
                        .displayOption = scene.option,
                        .highlightDeadlines = true,
                        .showPreviousDays = true,
                        .context = DayTasksContext::todayView};
      const DayTasksSections kept = builder.build(w.areas, scene.projects, scene.tasks, input, cache);
      ASSERT_EQ(kept, builder.build(w.areas, scene.projects, scene.tasks, input));
      if (partial) EXPECT_EQ(cache.lastBuildWasPartial(), *partial);
    };
    render("the first build", false);
    for (const Step& step : steps) {
      step.change(scene);
      render(step.name, step.partial);
    }
  }
}

// Every task the sections show, as a copy beside where it is shown: the card ("") or its list.
std::vector<std::pair<std::string, TaskDo>> shownTasks(const DayTasksSections& sections) {
  std::vector<std::pair<std::string, TaskDo>> shown;
  for (const TaskDo& task : sections.deadlineTasks) shown.emplace_back("", task);
  for (const ProjectTasksList& list : sections.projectTaskLists) {
    for (const TaskDo& task : list.tasks) shown.emplace_back(list.id, task);
  }
  return shown;
}

// What a build gives, with or without a cache, stays as built after every version of the task
// list it came from has been rewritten in place and let go, and the cache with them.
TEST(DayTasksSectionsCache, SectionsOutliveTheTaskListsTheyWereBuiltFrom) {
  const Sample::Workspace w = Sample::workspace(3'000);
  const auto cal = calendarIn("Europe/Berlin");
  const DayTasksSectionsBuilder builder{cal, Sample::now};
  for (const char* option : {"today", "allTasks"}) {
    SCOPED_TRACE(option);
    const Input input{.date = Sample::now,
                      .displayOption = option,
                      .highlightDeadlines = true,
                      .showPreviousDays = true,
                      .context = DayTasksContext::todayView};
    std::vector<DayTasksSections> kept;   // through the cache, changed from the build before
    std::vector<DayTasksSections> alone;  // each from a copy of the list that is let go at once
    std::vector<std::vector<std::pair<std::string, TaskDo>>> expected;
    {
      DayTasksSectionsCache cache;
      Platform::IdentifiedArray<TaskDo> tasks(w.tasks.elements());
      for (std::size_t step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        kept.push_back(builder.build(w.areas, w.projects, tasks, input, cache));
        EXPECT_EQ(cache.lastBuildWasPartial(), step > 0);
        alone.push_back(builder.build(w.areas, w.projects, Platform::IdentifiedArray<TaskDo>(tasks.elements()), input));
        expected.push_back(shownTasks(builder.build(w.areas, w.projects, tasks, input)));
        TaskDo& task = tasks.mutableAt(step * 401 % tasks.size());
        task.title += " changed";
        task.deadline = Sample::day(0, 1);
      }
      for (std::size_t i = 0; i < tasks.size(); ++i) tasks.mutableAt(i).title = "rewritten";
    }
    for (std::size_t step = 0; step < kept.size(); ++step) {
      SCOPED_TRACE(step);
      EXPECT_GT(expected[step].size(), 100U);
      EXPECT_EQ(shownTasks(kept[step]), expected[step]);
      EXPECT_EQ(shownTasks(alone[step]), expected[step]);
    }
  }
}

// Every instant of a stretch around the list's day, every 37 minutes, in zones of every kind of
// offset and near and far from changes of it: a start is on the list's day, and a deadline on it
// or an earlier one, exactly when the calendar says so.
TEST(DayTasksSectionsCache, DaysAreTheCalendarsNearAndFarFromChangesOfOffset) {
  struct Row {
    const char* zone;
    int date[4];  // year, month, day, hour
  };
  const std::vector<Row> rows = {
      {"UTC", {2026, 1, 13, 12}},
      {"Europe/Berlin", {2026, 1, 13, 0}},
      {"Europe/Berlin", {2025, 3, 30, 12}},   // springs forward this night
      {"Europe/Berlin", {2025, 10, 27, 23}},  // fell back the night before
      {"Asia/Kolkata", {2026, 6, 1, 23}},
      {"Australia/Lord_Howe", {2025, 4, 6, 12}},  // half an hour back
      {"Pacific/Chatham", {2026, 2, 1, 1}},
      {"Pacific/Apia", {2011, 12, 31, 12}},       // 30 December 2011 never was
      {"Pacific/Kiritimati", {2026, 7, 4, 6}},
      {"America/Santiago", {2025, 9, 7, 12}},      // this midnight was skipped
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.zone) + " " + std::to_string(row.date[1]) + "/" + std::to_string(row.date[2]));
    const auto cal = calendarIn(row.zone);
    const Platform::Date date = wallTime(cal, row.date[0], row.date[1], row.date[2], row.date[3]);
    std::vector<TaskDo> starts;
    std::vector<TaskDo> deadlines;
    std::vector<std::string> onTheDay;
    std::vector<std::string> dueByTheDay;
    for (double offset = -5 * 86'400.0; offset < 5 * 86'400.0; offset += 37 * 60.0) {
      TaskDo start = makeTask("S" + std::to_string(starts.size()), "inbox");
      start.startDate = date.addingTimeInterval(offset);
      if (cal.isDateInSameDayAs(*start.startDate, date)) onTheDay.push_back(start.id);
      starts.push_back(start);
      TaskDo due = makeTask("D" + std::to_string(deadlines.size()), "inbox");
      due.deadline = date.addingTimeInterval(offset);
      if (cal.isDateInSameDayAs(*due.deadline, date) || cal.startOfDay(*due.deadline) < cal.startOfDay(date)) {
        dueByTheDay.push_back(due.id);
      }
      deadlines.push_back(due);
    }
    const DayTasksSectionsBuilder builder{cal, date};
    const auto started = builder.build({}, {}, Platform::IdentifiedArray<TaskDo>(starts),
                                       Input{.date = date, .displayOption = "Today"});
    ASSERT_EQ(started.projectTaskLists.size(), 1U);
    EXPECT_EQ(started.projectTaskLists[0].tasks.ids(), onTheDay);
    const auto due = builder.build({}, {}, Platform::IdentifiedArray<TaskDo>(deadlines),
                                   Input{.date = date, .displayOption = "today", .context = DayTasksContext::todayView});
    EXPECT_EQ(due.deadlineTasks.ids(), dueByTheDay);
    EXPECT_TRUE(due.projectTaskLists.empty());
  }
}

}  // namespace
