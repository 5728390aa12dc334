#pragma once

#include <filesystem>

namespace Vorna::Testing {

// The program beside the test program in the build folder.
inline std::filesystem::path programPath() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vorna";
}

}  // namespace Vorna::Testing
