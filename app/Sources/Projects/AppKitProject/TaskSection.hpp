#pragma once

// One section of the project board: a header and its rows (tasks, timeline entries, or one hosted
// row for the show/hide and empty-state kinds). Sections compare by every field.

#include <string>
#include <vector>

#include "app/Sources/Projects/AppKitProject/ArchivedTimelineItem.hpp"
#include "app/Sources/Projects/AppKitProject/SectionKind.hpp"
#include "core/Sources/Models/TaskDo.hpp"

namespace Vorna {

struct TaskSection {
  std::string id;
  std::string title;
  std::vector<ZelCore::TaskDo> items;
  std::vector<ArchivedTimelineItem> archivedItems;
  SectionKind kind;
  bool operator==(const TaskSection&) const = default;
};

}  // namespace Vorna
