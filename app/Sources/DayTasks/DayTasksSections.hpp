#pragma once

#include "app/Sources/DayTasks/ListedTasks.hpp"
#include "app/Sources/DayTasks/ProjectTasksList.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The content of one day's list: the tasks pinned to the Deadlines card (in deadline order) and
// one list per project that has tasks to show, inbox first, then by area and project order.
struct DayTasksSections {
  ListedTasks deadlineTasks;
  Platform::IdentifiedArray<ProjectTasksList> projectTaskLists;

  bool empty() const { return deadlineTasks.empty() && projectTaskLists.empty(); }
  bool operator==(const DayTasksSections&) const = default;
};

}  // namespace Vorna
