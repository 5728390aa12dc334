#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Vorna {

// The MIME type of a local file, from the shared MIME database by content and name;
// "application/octet-stream" when it names nothing better. The live value is a Qt adapter, so
// callers (effects) need no Qt header.
class FileTypeClient {
 public:
  virtual ~FileTypeClient() = default;
  virtual std::string mimeType(const std::string& path) const = 0;

  static std::shared_ptr<const FileTypeClient> live();
};

// The dependency "fileTypeClient".
struct FileTypeClientKey {
  using Value = std::shared_ptr<const FileTypeClient>;
  static constexpr std::string_view name = "fileTypeClient";
  static Value liveValue() { return FileTypeClient::live(); }
  // The database reads only the file it is asked about, so tests use it too.
  static Value testValue() { return FileTypeClient::live(); }
};

}  // namespace Vorna
