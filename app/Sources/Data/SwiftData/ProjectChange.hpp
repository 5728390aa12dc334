#pragma once

#include <optional>
#include <string>

namespace Vorna {

// The fields one save changes on a stored project, and only those.
struct ProjectChange {
  enum class Field { title, notes, icon, color, areaID };

  std::optional<std::string> title;
  std::optional<std::string> notes;
  std::optional<std::string> icon;
  std::optional<std::string> color;
  std::optional<std::string> areaID;
};

}  // namespace Vorna
