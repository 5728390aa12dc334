#pragma once

#include <cstdint>
#include <vector>

#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"

namespace Vorna {

// A read data export in the program's own values: what an import creates, in file order.
struct ExportedData {
  std::int64_t version = 1;
  std::vector<ZelCore::TaskDo> tasks;
  std::vector<ZelCore::ProjectSection> sections;
  std::vector<ZelCore::Project> projects;
  std::vector<ZelCore::Area> areas;

  bool operator==(const ExportedData&) const = default;
};

}  // namespace Vorna
