#pragma once

#include <array>
#include <string_view>

namespace ZelCore {

// The icon names a user can give a project or an area, in the pickers' order, and the few names
// drawn from the application's own images instead of the symbol set.
struct IconManager {
  static const std::array<std::string_view, 69>& projectIcons();
  static const std::array<std::string_view, 10>& customIcons();
  // Exact and case-sensitive.
  static bool isCustomIcon(std::string_view name);
};

}  // namespace ZelCore
