#pragma once

// The place of an item in a sectioned collection: section, then item within it, ordered so.

#include <compare>

namespace Platform::UI {

struct IndexPath {
  int section = 0, item = 0;
  auto operator<=>(const IndexPath&) const = default;
};

enum class DropPosition { before, on };

// Where a drop would land: before the item at `path` (an item count past the last means at the
// end), or on it.
struct DropSpot {
  IndexPath path;
  DropPosition position = DropPosition::before;
  bool operator==(const DropSpot&) const = default;
};

}  // namespace Platform::UI
