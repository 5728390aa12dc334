#pragma once

#include <string>

namespace Platform {

enum class SortOrder { forward, reverse };

// One sort key: a property and its direction. Absent values come first in forward order; text sorts
// by its UTF-8 bytes; ties keep the store's insertion order.
struct SortDescriptor {
  std::string property;
  SortOrder order = SortOrder::forward;
};

}  // namespace Platform
