#pragma once

// Records and dates of the month grid's tests: events of either source, tasks, and readable
// digests of day summaries.

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDaySummary.hpp"
#include "app/Tests/Planner/MacPlanner/MacPlannerTestSupport.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"

namespace Vorna::MonthTesting {

using Testing::calendarIn;
using Testing::wallTime;

inline ZelCore::Event event(std::string id, std::string title, Platform::Date start, Platform::Date end,
                            bool allDay = false, bool google = false) {
  ZelCore::Event e;
  e.id = std::move(id);
  e.eventID = e.id;
  e.title = std::move(title);
  e.startDate = start;
  e.endDate = end;
  e.isAllDay = allDay;
  e.color = "#3366FF";
  e.calendarID = "personal";
  e.source = google ? ZelCore::CalendarSource::googleCalendar("me@example.com") : ZelCore::CalendarSource::appleCalendar();
  return e;
}

inline ZelCore::TaskDo task(std::string id, std::string title, std::optional<Platform::Date> start,
                            std::optional<Platform::Date> end, std::string projectID = "inbox") {
  ZelCore::TaskDo t;
  t.id = std::move(id);
  t.title = std::move(title);
  t.startDate = start;
  t.endDate = end;
  t.projectID = std::move(projectID);
  return t;
}

// "MM-DD HH:MM" in the calendar's zone.
inline std::string stamp(const Platform::Calendar& calendar, Platform::Date date) {
  const auto c = calendar.dateComponents(
      Platform::Calendar::Components{Platform::CalendarComponent::month, Platform::CalendarComponent::day,
                                     Platform::CalendarComponent::hour, Platform::CalendarComponent::minute},
      date);
  return fmt::format("{:02}-{:02} {:02}:{:02}", c.month.value_or(0), c.day.value_or(0), c.hour.value_or(0),
                     c.minute.value_or(0));
}

// Each line of every day, days in order: "03-30 00:00 timed Late @03-29 23:00" (the day's key,
// the group, the title and the start when the line has one; all-day lines add their true span).
inline std::vector<std::string> digest(const MonthDaySummaries& summaries, const Platform::Calendar& calendar) {
  std::vector<Platform::Date> days;
  for (const auto& [day, summary] : summaries) days.push_back(day);
  std::sort(days.begin(), days.end());
  std::vector<std::string> out;
  for (const Platform::Date day : days) {
    const MonthDaySummary& summary = summaries.at(day);
    for (const auto& line : summary.allDay) {
      out.push_back(fmt::format("{} allDay {} [{} .. {})", stamp(calendar, day), line.title,
                                stamp(calendar, line.allDayTrueStart.value_or(Platform::Date())),
                                stamp(calendar, line.allDayTrueEndExclusive.value_or(Platform::Date()))));
    }
    for (const auto& line : summary.timed) {
      out.push_back(fmt::format("{} timed {}{}", stamp(calendar, day), line.title,
                                line.start ? " @" + stamp(calendar, *line.start) : std::string()));
    }
  }
  return out;
}

}  // namespace Vorna::MonthTesting
