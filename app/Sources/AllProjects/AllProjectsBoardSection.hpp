#pragma once

// One section of the all-projects board: the built-in lists, the projects without an area, one
// area, or the empty state. The board's drags move `projects` between sections and move whole area
// sections; they never change the other fields. Equal when every field is, projects in order.

#include <string>
#include <vector>

#include "app/Sources/AllProjects/AllProjectsBoardSectionKind.hpp"
#include "core/Sources/Models/Project.hpp"

namespace Vorna {

struct AllProjectsBoardSection {
  std::string id;
  std::string title;
  std::string icon;
  bool isExpanded = true;
  AllProjectsBoardSectionKind kind = AllProjectsBoardSectionKind::noArea;
  std::vector<ZelCore::Project> projects;

  bool operator==(const AllProjectsBoardSection&) const = default;
};

}  // namespace Vorna
