#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class FileTypeClient;

// The dependency "fileTypeClient".
struct FileTypeClientKey {
  using Value = std::shared_ptr<const FileTypeClient>;
  static constexpr std::string_view name = "fileTypeClient";
  static Value liveValue();
  // The database reads only the file it is asked about, so tests use it too.
  static Value testValue();
};

}  // namespace Vorna
