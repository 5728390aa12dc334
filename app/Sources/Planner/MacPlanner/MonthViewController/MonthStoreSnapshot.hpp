#pragma once

// What one month store synchronisation reads on the main actor, and the build it then runs on the
// pool. The collections share storage with the shared values they were read from, so taking a
// snapshot copies nothing.

#include <set>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthBufferWindow.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDaySummary.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

struct MonthStoreSnapshot {
  Platform::IdentifiedArray<ZelCore::Event> events;
  Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
  Platform::IdentifiedArray<ZelCore::Project> projects;
  Platform::Calendar calendar;
  Platform::TimeZone timeZone;
  std::vector<PlannerAvailabilityOverlayParticipant> participants;
  std::set<std::string> visibleCalendarIDs;
  std::string accentColorHex;  // the colour of tasks outside any known project

  // The participants the grid shows: the event editor's when it has an entry, else the toolbar's.
  static std::vector<PlannerAvailabilityOverlayParticipant> participantsOf(const PlannerAvailabilityOverlayState& overlay);

  // The summaries of the window: the events meeting it (both bounds inclusive) in shown calendars,
  // the dated tasks meeting it, and the overlay's busy times.
  MonthDaySummaries build(const MonthBufferWindow& window) const;
};

}  // namespace Vorna
