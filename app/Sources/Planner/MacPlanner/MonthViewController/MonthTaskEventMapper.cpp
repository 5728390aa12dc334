/*
 * Maps dated tasks to month lines in a single pass, looking up each task's project for the colour
 * and working out the day it belongs to. It holds no state between calls.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthTaskEventMapper.hpp"

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"

namespace Vorna {

std::vector<MonthEventLine> MonthTaskEventMapper::lines(std::span<const ZelCore::TaskDo> tasks,
                                                        const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                                        Platform::Date from, Platform::Date to) const {
  Platform::Calendar local = calendar;
  local.setTimeZone(timeZone);
  std::vector<MonthEventLine> out;
  for (const ZelCore::TaskDo& task : tasks) {
    if (!task.startDate || !task.endDate) continue;
    if (task.projectID == "deleted") continue;
    if (*task.endDate < from || to < *task.startDate) continue;
    const ZelCore::Project* project = nullptr;
    // A completed task's projectID names the completed list, so the project it had before is tried
    // first. If that one is unknown, the lookup below falls back to projectID, and then to the
    // accent colour.
    if (task.projectID == "completed" && !task.beforeDoneProjectID.empty()) {
      project = projects.find(task.beforeDoneProjectID);
    }
    if (project == nullptr) project = projects.find(task.projectID);
    MonthEventLine line;
    line.id = CalendarEvent::taskUUID(task.id);
    line.title = task.title.empty() ? "Task" : task.title;
    line.start = task.startDate;
    line.colorHex = project != nullptr ? project->color : accentColorHex;
    line.color = ZelCore::Color::fromPlatformHex(line.colorHex);
    // A task that began before the window still gets the day it started on, which can lie ahead of
    // from.
    line.dayStart = local.startOfDay(*task.startDate);
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace Vorna
