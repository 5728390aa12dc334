/*
 * Turns store values captured together into the day summaries of a window. Events and tasks are
 * first narrowed to the window, the tasks become lines through the mapper, and the builder then
 * receives events, participants and task lines together.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthStoreSnapshot.hpp"

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDaySummaryBuilder.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthTaskEventMapper.hpp"

namespace Vorna {

std::vector<PlannerAvailabilityOverlayParticipant> MonthStoreSnapshot::participantsOf(
    const PlannerAvailabilityOverlayState& overlay) {
  // An editor entry wins even when its participant list is empty; the toolbar's is read only when
  // there is no such entry.
  if (overlay.eventEditor) return overlay.eventEditor->participants;
  if (overlay.plannerToolbar) return overlay.plannerToolbar->participants;
  return {};
}

MonthDaySummaries MonthStoreSnapshot::build(const MonthBufferWindow& window) const {
  // These point into the snapshot's own events, so the events must stay unchanged until the
  // builder has returned.
  std::vector<const ZelCore::Event*> shown;
  for (const ZelCore::Event& event : events) {
    if (event.endDate < window.start || window.end < event.startDate) continue;
    if (!visibleCalendarIDs.contains(event.calendarID)) continue;
    shown.push_back(&event);
  }
  std::vector<ZelCore::TaskDo> dated;
  for (const ZelCore::TaskDo& task : tasks) {
    if (!task.startDate || !task.endDate) continue;
    if (*task.endDate < window.start || window.end < *task.startDate) continue;
    dated.push_back(task);
  }
  const MonthTaskEventMapper mapper{calendar, timeZone, accentColorHex};
  const auto taskLines = mapper.lines(dated, projects, window.start, window.end);
  const MonthDaySummaryBuilder builder{calendar, timeZone};
  return builder.build(window.start, window.end, shown, participants, taskLines);
}

}  // namespace Vorna
