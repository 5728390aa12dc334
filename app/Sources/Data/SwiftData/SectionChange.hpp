#pragma once

#include <optional>
#include <string>

namespace Vorna {

// The fields one save changes on a stored section, and only those.
struct SectionChange {
  enum class Field { title };

  std::optional<std::string> title;
};

}  // namespace Vorna
