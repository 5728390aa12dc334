#pragma once

#include <string>

#include "app/Sources/DayTasks/ListedTasks.hpp"
#include "core/Sources/Models/Project.hpp"

namespace Vorna {

// One project's part of a day's list: the project as shown and its listed tasks, in the order the
// task collection holds them.
struct ProjectTasksList {
  std::string id;
  ZelCore::Project project;
  ListedTasks tasks;

  bool operator==(const ProjectTasksList&) const = default;
};

}  // namespace Vorna
