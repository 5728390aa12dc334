#pragma once

// The project shown above the board's first section, with the tag line under it when there is one.

#include <optional>
#include <string>

#include "core/Sources/Models/Project.hpp"

namespace Vorna {

struct ProjectHeaderModel {
  ZelCore::Project project;
  std::optional<std::string> tagsString;
  bool operator==(const ProjectHeaderModel&) const = default;
};

}  // namespace Vorna
