/*
 * Turns the shared collections into the ordered list of sections a board page shows. buildSections
 * picks the path by page id. A project page splits its tasks into open and completed, filters both
 * by tag and files the open ones under their sections. The two archive pages pick out their
 * records and share the group template, which sorts them by date and splits them into this week,
 * this month and older months; callbacks tell it where a record's date is and which list of a
 * section to fill. No board data is kept between calls.
 */
#include "app/Sources/Projects/AppKitProject/ProjectBoardSections.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <unordered_set>

#include "platform/Base/DateFormatter.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna::ProjectBoardSections {

namespace {

using ZelCore::Project;
using ZelCore::ProjectSection;
using ZelCore::TaskDo;

const Platform::Logger& perfLog() {
  static const Platform::Logger logger("ProjectBoardPerf");
  return logger;
}

// One shared tag is enough: tags {a, b} pass the filter {b, c}. An untagged task passes only when
// the filter is empty.
bool passesFilter(const TaskDo& task, const std::vector<std::string>& filter) {
  if (filter.empty()) return true;
  return std::ranges::any_of(task.tags, [&](const std::string& tag) { return std::ranges::find(filter, tag) != filter.end(); });
}

std::vector<TaskDo> filtered(std::vector<TaskDo> tasks, const std::vector<std::string>& filter) {
  std::erase_if(tasks, [&](const TaskDo& t) { return !passesFilter(t, filter); });
  return tasks;
}

// Newest first; no date is the distant past; equal dates keep their order.
template <class T>
void sortNewestFirst(std::vector<T>& records, const std::function<std::optional<Platform::Date>(const T&)>& dateOf) {
  std::stable_sort(records.begin(), records.end(), [&](const T& a, const T& b) {
    const auto da = dateOf(a), db = dateOf(b);
    // Two undated records give false in both directions, so they count as equal, which the sort
    // needs for a consistent order.
    if (!db) return da.has_value();
    if (!da) return false;
    return *da > *db;
  });
}

// The fixed ids of the two recent groups, and the prefix that makes a month's id from its title.
// With an empty prefix the id is the title itself.
struct Shape {
  std::string weekID, monthID, monthPrefix;
};

// Sorts, then walks once into the week group, the month group and one group per other month.
template <class T>
std::vector<TaskSection> group(std::vector<T> records, const Clock& clock,
                               const std::function<std::optional<Platform::Date>(const T&)>& dateOf,
                               const Shape& shape, const std::function<void(TaskSection&, const T&)>& append,
                               SectionKind kind) {
  // Sorting first means that plain appending in the walk below leaves each group newest first.
  sortNewestFirst(records, dateOf);
  const auto& cal = clock.calendar;
  TaskSection week{shape.weekID, "This Week", {}, {}, kind};
  TaskSection month{shape.monthID, "This Month", {}, {}, kind};
  // Keyed by the start of the month in descending order, so reading the map out gives the newest
  // month first.
  std::map<Platform::Date, TaskSection, std::greater<>> months;
  Platform::DateFormatter format;
  format.setLocale(cal.locale());
  format.setTimeZone(cal.timeZone());
  // The year is part of the title, and so of the id, which keeps the same month of two years
  // apart.
  format.setLocalizedDateFormatFromTemplate("MMMMy");
  bool anyWeek = false, anyMonth = false;
  for (const auto& record : records) {
    const auto date = dateOf(record);
    // An undated record joins no group, so a list of nothing but undated records returns no
    // sections.
    if (!date) continue;
    // The week is tested before the month, so a date in both goes to the week alone. The week may
    // also reach back over a month's start: when now is the 2nd, a date two days earlier can still
    // land in This Week.
    if (cal.isDateEqualTo(*date, clock.now, Platform::Calendar::Component::weekOfYear)) {
      append(week, record);
      anyWeek = true;
    } else if (cal.isDateEqualTo(*date, clock.now, Platform::Calendar::Component::month)) {
      append(month, record);
      anyMonth = true;
    } else {
      const auto interval = cal.dateInterval(Platform::Calendar::Component::month, *date);
      // All dates of one month share its start as their key. If the calendar gives no interval,
      // the date itself serves as the key.
      const Platform::Date key = interval ? interval->start : *date;
      // try_emplace leaves an existing group alone, so the title is formatted once per month and
      // not once per record.
      auto [it, fresh] = months.try_emplace(key);
      if (fresh) {
        const std::string title = format.string(key);
        it->second = TaskSection{shape.monthPrefix + title, title, {}, {}, kind};
      }
      append(it->second, record);
    }
  }
  std::vector<TaskSection> out;
  if (anyWeek) out.push_back(std::move(week));
  if (anyMonth) out.push_back(std::move(month));
  for (auto& [key, section] : months) out.push_back(std::move(section));
  return out;
}

std::optional<Platform::Date> timelineDate(const ArchivedTimelineItem& item) {
  if (const auto* t = item.asTask()) return t->completionDate;
  return item.asProject()->completionDate;
}

}  // namespace

Clock Clock::current() { return {Platform::Calendar::current(), Platform::Date::now()}; }

TaskSection emptyState() { return {std::string(emptyStateID), "", {}, {}, SectionKind::emptyState()}; }

// The two archive pages ignore the sections, the tag filter and the show/hide state; those matter
// to a project page alone.
std::vector<TaskSection> buildSections(const Input& input, const Clock& clock) {
  if (input.projectID == completedPage) {
    return completedSections(std::vector<Project>(input.projects.begin(), input.projects.end()),
                             std::vector<TaskDo>(input.tasks.begin(), input.tasks.end()), clock);
  }
  if (input.projectID == deletedPage) {
    return deletedSections(std::vector<TaskDo>(input.tasks.begin(), input.tasks.end()), clock);
  }
  return projectSections(input.projectID, input.sections, input.tasks, input.filterTagIDs, input.showingCompleted);
}

std::vector<TaskSection> projectSections(std::string_view projectID,
                                         const Platform::IdentifiedArray<ProjectSection>& allSections,
                                         const Platform::IdentifiedArray<TaskDo>& allTasks,
                                         const std::vector<std::string>& filterTagIDs, bool showingCompleted) {
  std::vector<ProjectSection> sections;
  for (const auto& s : allSections) {
    if (s.projectID == projectID) sections.push_back(s);
  }
  // A stable sort, so sections with the same index keep the order of the shared collection.
  std::stable_sort(sections.begin(), sections.end(),
                   [](const ProjectSection& a, const ProjectSection& b) { return a.index < b.index; });
  std::vector<TaskDo> open, completed;
  for (const auto& t : allTasks) {
    if (t.projectID == projectID) open.push_back(t);
    // A completed task has moved to the completed page, and beforeDoneProjectID is what still ties
    // it to this project.
    if (t.projectID == completedPage && t.done && t.beforeDoneProjectID == projectID) completed.push_back(t);
  }
  // Read before the tag filter, so the show/hide row stays even when the filter removes each
  // completed task. With three completed tasks and no match, the row remains and opens an empty
  // Completed section.
  const bool hasCompleted = !completed.empty();
  open = filtered(std::move(open), filterTagIDs);
  completed = filtered(std::move(completed), filterTagIDs);

  std::vector<TaskSection> out;
  // The empty state needs both no sections and no open task that passes the filter. A project with
  // sections but no tasks still shows their titles, with "No Section" first even when that list is
  // empty.
  if (!sections.empty() || !open.empty()) {
    std::unordered_set<std::string> known;
    for (const auto& s : sections) known.insert(s.id);
    const std::string own(projectID);
    const auto byIndex = [](std::vector<TaskDo>& items) {
      std::stable_sort(items.begin(), items.end(), [](const TaskDo& a, const TaskDo& b) { return a.index < b.index; });
    };
    // The project's own list also shows the tasks whose section is gone, until the integrity pass
    // files them there: hiding them would make them unreachable.
    TaskSection none{own, "No Section", {}, {}, SectionKind::normal()};
    for (const auto& t : open) {
      if (t.sectionID == own || !known.contains(t.sectionID)) none.items.push_back(t);
    }
    byIndex(none.items);
    out.push_back(std::move(none));
    for (const auto& s : sections) {
      TaskSection section{s.id, s.title, {}, {}, SectionKind::normal()};
      for (const auto& t : open) {
        // Tasks filed under the project's own id were taken by the list above. Without the second
        // test, a section carrying that same id would show them again.
        if (t.sectionID == s.id && s.id != own) section.items.push_back(t);
      }
      byIndex(section.items);
      out.push_back(std::move(section));
    }
  } else {
    out.push_back(emptyState());
  }
  if (hasCompleted) {
    out.push_back({std::string(toggleID), "", {}, {}, SectionKind::toggleCompleted(showingCompleted)});
    if (showingCompleted) {
      // Undated tasks stay in this list and come last, whereas the timelines leave them out.
      sortNewestFirst<TaskDo>(completed, [](const TaskDo& t) { return t.completionDate; });
      out.push_back({"completed-" + std::string(projectID), "Completed", std::move(completed), {}, SectionKind::completed()});
    }
  }
  return out;
}

std::vector<TaskSection> completedSections(const std::vector<Project>& projects, const std::vector<TaskDo>& tasks,
                                           const Clock& clock) {
  auto interval = perfLog().beginInterval("projectBoard.completedSections.build");
  std::vector<ArchivedTimelineItem> items;
  for (const auto& p : projects) {
    if (p.isCompleted) items.push_back(ArchivedTimelineItem::project(p));
  }
  for (const auto& t : tasks) {
    if (t.projectID == completedPage && t.done) items.push_back(ArchivedTimelineItem::task(t));
  }
  auto out = groupArchivedTimeline(items, clock);
  // Tested after grouping, so the empty state also covers records that were picked but fell into
  // no group.
  if (out.empty()) out.push_back(emptyState());
  return out;
}

std::vector<TaskSection> deletedSections(const std::vector<TaskDo>& tasks, const Clock& clock) {
  auto interval = perfLog().beginInterval("projectBoard.deletedSections.build");
  std::vector<TaskDo> kept;
  for (const auto& t : tasks) {
    if (t.projectID == deletedPage) kept.push_back(t);
  }
  auto out = groupDeletedTasks(kept, clock);
  if (out.empty()) out.push_back(emptyState());
  return out;
}

std::vector<TaskSection> groupArchivedTimeline(const std::vector<ArchivedTimelineItem>& items, const Clock& clock) {
  // Projects and tasks are mixed in one timeline here, so the records go to archivedItems; the
  // deleted page holds plain tasks and fills items.
  return group<ArchivedTimelineItem>(
      items, clock, timelineDate, {"completed-week", "completed-month", "completed-"},
      [](TaskSection& s, const ArchivedTimelineItem& item) { s.archivedItems.push_back(item); },
      SectionKind::archivedTimeline());
}

std::vector<TaskSection> groupDeletedTasks(const std::vector<TaskDo>& tasks, const Clock& clock) {
  return group<TaskDo>(
      tasks, clock, [](const TaskDo& t) { return t.deletionDate; }, {"week", "month", ""},
      [](TaskSection& s, const TaskDo& t) { s.items.push_back(t); }, SectionKind::normal());
}

}  // namespace Vorna::ProjectBoardSections
