#pragma once

#include <filesystem>
#include <optional>

namespace Vorna {

// The shared container of the application group the program's files would live in. A Linux
// desktop has no application groups: there is never a container, and every file stays in the
// program's data folder.
struct AppGroupContainer {
  static std::optional<std::filesystem::path> url() { return std::nullopt; }

  AppGroupContainer() = delete;
};

}  // namespace Vorna
