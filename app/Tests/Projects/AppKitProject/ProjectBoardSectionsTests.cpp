/*
 * Checks the builders that turn stored projects, sections and tasks into the sections a board page
 * shows. Records go in as plain lists in a chosen stored order, the builder's result is flattened
 * by shapes() into section id, kind and item ids, and that is compared as a whole, so a wrong
 * order fails as well as a wrong member. The timeline tests also depend on a clock: record dates
 * and today are made with one calendar per case, because the zone and the first weekday decide the
 * group. The last test enters through buildSections, where the page id picks the builder.
 */
#include <gtest/gtest.h>

#include "app/Sources/Projects/AppKitProject/ProjectBoardSections.hpp"

namespace {

using namespace Vorna;
using ZelCore::Project;
using ZelCore::ProjectSection;
using ZelCore::TaskDo;
namespace PBS = Vorna::ProjectBoardSections;

TaskDo task(std::string id, std::string project, std::string section, std::int64_t index = 0) {
  TaskDo t;
  t.id = std::move(id);
  t.projectID = std::move(project);
  t.sectionID = std::move(section);
  t.index = index;
  return t;
}

ProjectSection section(std::string id, std::string project, std::int64_t index) {
  // The id is copied, not moved, because the same call also builds the title from it and the order
  // in which arguments are evaluated is not fixed. The project is used once, so it can be moved.
  return ProjectSection("", false, id, index, false, std::move(project), "Title " + id);
}

// The flag follows from the date, so a test cannot make a project that is completed without a date
// or dated without being completed.
Project project(std::string id, std::optional<Platform::Date> completed) {
  Project p = Project::makeBaseProject("inbox");
  p.id = std::move(id);
  p.isCompleted = completed.has_value();
  p.completionDate = completed;
  return p;
}

// The part of a section that is compared. Equality covers id, kind and the items in order; titles
// are left out, so the tests that care about them check them separately.
struct Shape {
  std::string id;
  SectionKind kind;
  std::vector<std::string> items;  // task ids, or timeline ids
  bool operator==(const Shape&) const = default;
};
// Puts the tasks first and the timeline entries after them in one list. The ids still tell them
// apart, since a timeline id carries a prefix, as in task-A1.
std::vector<Shape> shapes(const std::vector<TaskSection>& sections) {
  std::vector<Shape> out;
  for (const auto& s : sections) {
    Shape shape{s.id, s.kind, {}};
    for (const auto& t : s.items) shape.items.push_back(t.id);
    for (const auto& a : s.archivedItems) shape.items.push_back(a.id());
    out.push_back(shape);
  }
  return out;
}
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Shape. The kind
// is not printed: two shapes that differ only there read the same in a failure message.
void PrintTo(const Shape& s, std::ostream* os) {
  *os << s.id << "[";
  for (const auto& i : s.items) *os << i << " ";
  *os << "]";
}

const auto N = SectionKind::normal();

TEST(ProjectBoardSections, ProjectPagesFromSectionsTasksFilterAndCompleted) {
  struct Case {
    std::string name;
    std::vector<ProjectSection> sections;
    std::vector<TaskDo> tasks;
    std::vector<std::string> filter;
    bool showing;
    std::vector<Shape> expected;
  };
  // A finished task no longer sits in its project: project and section both say completed, and
  // only beforeDoneProjectID leads back to P. That link is what brings it onto the page of P in
  // the cases below.
  auto done = [](std::string id, std::optional<double> at, std::vector<std::string> tags = {}) {
    auto t = task(std::move(id), "completed", "completed");
    t.done = true;
    t.beforeDoneProjectID = "P";
    // Without a value the date stays unset while the task still counts as done, which is the
    // undated case that must sort last.
    if (at) t.completionDate = Platform::Date(*at);
    t.tags = std::move(tags);
    return t;
  };
  auto tagged = [](TaskDo t, std::string tag) {
    t.tags = {std::move(tag)};
    return t;
  };
  // In the orphan case O names a section that is not there, so it joins the project's own list,
  // where its index 5 puts it before N with 7. A and C tie at 1 and keep their stored order ahead
  // of B with 2, and X stays out because its project is Q although its section id is S1. In the
  // last case D1 has no tag: the filter empties the completed section, yet the toggle stays.
  const std::vector<Case> cases{
      {"nothing at all", {}, {}, {}, false, {{"empty-state", SectionKind::emptyState(), {}}}},
      {"only completed, collapsed", {}, {done("D1", 10)}, {}, false,
       {{"empty-state", SectionKind::emptyState(), {}}, {"toggle-completed", SectionKind::toggleCompleted(false), {}}}},
      {"completed expanded: dated newest first, undated last", {}, {done("D1", 10), done("D0", std::nullopt), done("D2", 20)}, {}, true,
       {{"empty-state", SectionKind::emptyState(), {}},
        {"toggle-completed", SectionKind::toggleCompleted(true), {}},
        {"completed-P", SectionKind::completed(), {"D2", "D1", "D0"}}}},
      {"sections without tasks, ties keep stored order", {section("S2", "P", 5), section("S1", "P", 5), section("Q1", "Q", 0)}, {}, {}, false,
       {{"P", N, {}}, {"S2", N, {}}, {"S1", N, {}}}},
      {"tasks by index, ties in stored order; orphans in No Section; other projects left out",
       {section("S1", "P", 0)},
       {task("B", "P", "S1", 2), task("A", "P", "S1", 1), task("C", "P", "S1", 1), task("O", "P", "gone", 5),
        task("N", "P", "P", 7), task("X", "Q", "S1", 0)},
       {}, false,
       {{"P", N, {"O", "N"}}, {"S1", N, {"A", "C", "B"}}}},
      {"a filter that removes every open task of a project without sections", {}, {task("A", "P", "P")}, {"t1"}, false,
       {{"empty-state", SectionKind::emptyState(), {}}}},
      {"a filter keeps tasks with any listed tag; the toggle counts before it", {}, {tagged(task("A", "P", "P"), "t1"), task("B", "P", "P"), done("D1", 5)},
       {"t1", "t9"}, true,
       {{"P", N, {"A"}}, {"toggle-completed", SectionKind::toggleCompleted(true), {}}, {"completed-P", SectionKind::completed(), {}}}},
  };
  for (const auto& c : cases) {
    Platform::IdentifiedArray<ProjectSection> sections;
    // Records go in one at a time in the listed order, which the tie cases rely on. The ids within
    // a case differ, so no upsert replaces an earlier record.
    for (const auto& s : c.sections) sections.upsert(s);
    Platform::IdentifiedArray<TaskDo> tasks;
    for (const auto& t : c.tasks) tasks.upsert(t);
    EXPECT_EQ(shapes(PBS::projectSections("P", sections, tasks, c.filter, c.showing)), c.expected) << c.name;
  }
}

struct TimelineCase {
  std::string name;
  std::string zone;
  int firstWeekday;
  std::string today;  // yyyy-mm-dd hh:mm in the zone
  std::vector<std::pair<std::string, std::string>> records;  // id, date ("" none)
  std::vector<std::pair<std::string, std::vector<std::string>>> expected;  // section id, ids
};

// The zone must be a known identifier, as the result is dereferenced unchecked. Weekdays count
// from Sunday as 1, so 2 gives weeks that begin on Monday.
Platform::Calendar calendarFor(const std::string& zone, int firstWeekday) {
  Platform::Calendar cal(*Platform::TimeZone::fromIdentifier(zone), Platform::Locale("en_US"));
  cal.setFirstWeekday(firstWeekday);
  return cal;
}
// Reads fixed columns, so months, days, hours and minutes need two digits: 2026-06-13 23:30 has
// its month at 5, its day at 8, its hour at 11 and its minute at 14.
Platform::Date at(const Platform::Calendar& cal, const std::string& text) {
  Platform::DateComponents c;
  c.year = std::stoi(text.substr(0, 4));
  c.month = std::stoi(text.substr(5, 2));
  c.day = std::stoi(text.substr(8, 2));
  // A bare date has ten characters and becomes noon, well away from the day borders; only cases
  // about those borders give a time.
  c.hour = text.size() > 10 ? std::stoi(text.substr(11, 2)) : 12;
  c.minute = text.size() > 10 ? std::stoi(text.substr(14, 2)) : 0;
  return *cal.dateFrom(c);
}

const std::vector<TimelineCase>& timelineCases() {
  // Built once and kept, so that a reference can be returned. 1 March 2026 is a Sunday: with today
  // on 3 March it opens the current week when weeks start on Sunday, but closes the week before
  // when they start on Monday. In the Tokyo case both records fall on 13 June in UTC, at 14:30 and
  // 15:30, so a grouping done in UTC would not separate them.
  static const std::vector<TimelineCase> cases{
      {"Sunday weeks: 30 March and 1 April this week, 20 March its month", "America/New_York", 1, "2026-04-02",
       {{"a", "2026-03-30"}, {"b", "2026-03-20"}, {"c", "2026-04-01"}},
       {{"week", {"c", "a"}}, {"March 2026", {"b"}}}},
      {"Sunday weeks at a month start: 28 February in its month", "America/New_York", 1, "2026-03-03",
       {{"a", "2026-02-28"}, {"b", "2026-03-01"}, {"c", "2026-03-03"}},
       {{"week", {"c", "b"}}, {"February 2026", {"a"}}}},
      {"Monday weeks: Sunday 1 March belongs to the week before", "America/New_York", 2, "2026-03-03",
       {{"a", "2026-03-01"}, {"b", "2026-03-02"}},
       {{"week", {"b"}}, {"month", {"a"}}}},
      {"future dates: later this week, next month before the past months", "UTC", 1, "2026-06-15",
       {{"jan", "2026-01-10"}, {"next", "2026-07-04"}, {"mar", "2026-03-10"}, {"soon", "2026-06-18"}, {"feb", "2026-02-10"}},
       {{"week", {"soon"}}, {"July 2026", {"next"}}, {"March 2026", {"mar"}}, {"February 2026", {"feb"}}, {"January 2026", {"jan"}}}},
      {"the same week number a year earlier is its month; undated records dropped", "UTC", 1, "2026-06-15",
       {{"old", "2025-06-16"}, {"none", ""}},
       {{"June 2025", {"old"}}}},
      {"the zone decides the day: 23:30 Saturday in Tokyo is a week earlier", "Asia/Tokyo", 1, "2026-06-14 10:00",
       {{"sat", "2026-06-13 23:30"}, {"sun", "2026-06-14 00:30"}},
       {{"week", {"sun"}}, {"month", {"sat"}}}},
      {"only undated: the empty state", "UTC", 1, "2026-06-15", {{"x", ""}}, {{"empty-state", {}}}},
  };
  return cases;
}

TEST(ProjectBoardSections, DeletedTimelineGroupsByDeletionDate) {
  for (const auto& c : timelineCases()) {
    const auto cal = calendarFor(c.zone, c.firstWeekday);
    std::vector<TaskDo> tasks;
    for (const auto& [id, date] : c.records) {
      auto t = task(id, "deleted", "deleted");
      t.done = id == "b";  // done is not looked at
      // An empty text leaves the deletion date unset; such a task is dropped even though it is on
      // the deleted page.
      if (!date.empty()) t.deletionDate = at(cal, date);
      tasks.push_back(t);
    }
    tasks.push_back(task("open", "P", "P"));  // not on the page
    const auto sections = PBS::deletedSections(tasks, {cal, at(cal, c.today)});
    std::vector<std::pair<std::string, std::vector<std::string>>> got;
    for (const auto& s : shapes(sections)) got.emplace_back(s.id, s.items);
    EXPECT_EQ(got, c.expected) << c.name;
    // The comparison above covers ids only. The two relative groups have fixed titles that differ
    // from their ids, and the kind is normal because this page shows plain tasks, not timeline
    // entries.
    for (const auto& s : sections) {
      if (s.id == "week") {
        EXPECT_EQ(s.title, "This Week");
      }
      if (s.id == "month") {
        EXPECT_EQ(s.title, "This Month");
      }
      EXPECT_EQ(s.kind, s.id == "empty-state" ? SectionKind::emptyState() : SectionKind::normal());
    }
  }
}

// Today is Wednesday 15 April and the week began on Sunday the 12th. A2 of the 15th leads, then P7
// and A1 share the 14th and the project goes first; P8 of the 3rd is left for the month. U has a
// date but is not done, and Open has no completion, so neither appears.
TEST(ProjectBoardSections, CompletedTimelinePutsProjectsFirstAtEqualDatesAndSkipsUndone) {
  const auto cal = calendarFor("UTC", 1);
  const auto now = at(cal, "2026-04-15");
  auto doneTask = [&](std::string id, std::string date, bool done = true) {
    auto t = task(std::move(id), "completed", "completed");
    t.done = done;
    t.completionDate = at(cal, date);
    return t;
  };
  const auto sections = PBS::completedSections(
      {project("P7", at(cal, "2026-04-14")), project("Open", std::nullopt), project("P8", at(cal, "2026-04-03"))},
      {doneTask("A1", "2026-04-14"), doneTask("A2", "2026-04-15"), doneTask("U", "2026-04-15", false),
       doneTask("M", "2026-02-10")},
      {cal, now});
  std::vector<std::pair<std::string, std::vector<std::string>>> got;
  for (const auto& s : shapes(sections)) got.emplace_back(s.id, s.items);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                     {"completed-week", {"task-A2", "project-P7", "task-A1"}},
                     {"completed-month", {"project-P8"}},
                     {"completed-February 2026", {"task-M"}}}));
  // The id has the prefix completed- while the title is the bare month.
  EXPECT_EQ(sections[2].title, "February 2026");
  EXPECT_EQ(sections[0].kind, SectionKind::archivedTimeline());
  EXPECT_EQ(shapes(PBS::completedSections({}, {}, {cal, now})),
            (std::vector<Shape>{{"empty-state", SectionKind::emptyState(), {}}}));
}

TEST(ProjectBoardSections, ThePageIdChoosesTheBuilder) {
  const auto cal = calendarFor("UTC", 1);
  Platform::IdentifiedArray<Project> projects;
  Platform::IdentifiedArray<ProjectSection> sections;
  Platform::IdentifiedArray<TaskDo> tasks;
  auto d = task("D", "deleted", "deleted");
  // 1 April lies in the same week as the clock's 2 April, so the deleted page must open with the
  // week group. No task here is completed, which leaves the completed page with its empty state.
  d.deletionDate = at(cal, "2026-04-01");
  tasks.upsert(d);
  tasks.upsert(task("I", "inbox", "inbox"));
  const PBS::Clock clock{cal, at(cal, "2026-04-02")};
  EXPECT_EQ(PBS::buildSections({"deleted", projects, sections, tasks, {}, false}, clock)[0].id, "week");
  EXPECT_EQ(PBS::buildSections({"completed", projects, sections, tasks, {}, false}, clock)[0].id, "empty-state");
  EXPECT_EQ(shapes(PBS::buildSections({"inbox", projects, sections, tasks, {}, false}, clock)),
            (std::vector<Shape>{{"inbox", N, {"I"}}}));
  // The prefix keeps a task and a project with the same id apart within one timeline.
  EXPECT_EQ(ArchivedTimelineItem::task(task("A1", "", "")).id(), "task-A1");
  EXPECT_EQ(ArchivedTimelineItem::project(project("P7", std::nullopt)).id(), "project-P7");
  // The flag takes part in equality; otherwise two section lists that differ only in being
  // expanded would compare as the same.
  EXPECT_NE(SectionKind::toggleCompleted(true), SectionKind::toggleCompleted(false));
}

}  // namespace
