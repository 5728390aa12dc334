#pragma once

#include "app/Sources/Data/Files/FileTypeClientKey.hpp"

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

}  // namespace Vorna
