#pragma once

namespace Vorna {

// An item of the projects board: its number among the section's visible items, and the section.
struct ProjectsBoardIndexPath {
  int item = 0;
  int section = 0;
  bool operator==(const ProjectsBoardIndexPath&) const = default;
};

}  // namespace Vorna
