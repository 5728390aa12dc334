#pragma once

#include <cstdint>

namespace Vorna {

// The caps on the size of every workspace: so many are allowed, one more is refused.
struct WorkspaceLimits {
  static constexpr std::int64_t maxTasksPerProject = 500;  // open tasks: neither completed nor deleted
  static constexpr std::int64_t maxProjectsPerArea = 50;   // the built-in projects not counted
  static constexpr std::int64_t maxAreasPerUser = 25;      // the built-in area "noArea" not counted

  WorkspaceLimits() = delete;
};

}  // namespace Vorna
