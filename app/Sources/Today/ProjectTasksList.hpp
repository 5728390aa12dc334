#pragma once

#include <string>

#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// One project's part of a day's list: the project as shown and its listed tasks, in the order the
// task collection holds them.
struct ProjectTasksList {
  std::string id;
  ZelCore::Project project;
  Platform::IdentifiedArray<ZelCore::TaskDo> tasks;

  bool operator==(const ProjectTasksList&) const = default;
};

}  // namespace Vorna
