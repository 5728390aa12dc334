#pragma once

// One titled group of the completed tasks list.

#include <string>
#include <vector>

#include "core/Sources/Models/TaskDo.hpp"

namespace Vorna {

struct CompletedTasksSectionModel {
  std::string title;
  std::vector<ZelCore::TaskDo> items;
  bool operator==(const CompletedTasksSectionModel&) const = default;
};

}  // namespace Vorna
