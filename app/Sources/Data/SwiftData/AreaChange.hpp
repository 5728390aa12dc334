#pragma once

#include <optional>
#include <string>

namespace Vorna {

// The fields one save changes on a stored area, and only those.
struct AreaChange {
  enum class Field { title, icon, color };

  std::optional<std::string> title;
  std::optional<std::string> icon;
  std::optional<std::string> color;
};

}  // namespace Vorna
