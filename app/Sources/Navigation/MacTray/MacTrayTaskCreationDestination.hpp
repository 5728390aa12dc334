#pragma once

#include <optional>
#include <string>

#include "app/Sources/Data/Models/Panel.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

// Where a task made by the tray's New Task button goes.
struct MacTrayTaskCreationDestination {
  std::string projectID;
  std::string sectionID;
  std::optional<Platform::Date> startDate;

  // Today: the inbox, starting now. A project page (not "completed" or "deleted") while the task
  // lists have a width: that project, no start. Anything else: the inbox, no start.
  static MacTrayTaskCreationDestination forPage(const Panel& page, double taskListsWidthRatio, Platform::Date now);
  // The empty task filed there: one coin, priority 1, created now, the destination as the
  // project and section it stood in before completion too.
  ZelCore::TaskDo makeTask(std::string id, Platform::Date now) const;

  bool operator==(const MacTrayTaskCreationDestination&) const = default;
  VORNA_FIELDS(MacTrayTaskCreationDestination, projectID, sectionID, startDate)
};

}  // namespace Vorna
