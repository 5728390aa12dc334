#pragma once

#include <stdexcept>
#include <string>

namespace Vorna {

// A failure of cloud file storage, carrying the text shown to the user.
class StorageError : public std::runtime_error {
 public:
  enum class Code { unavailable, unsafePath };

  StorageError(Code code, const std::string& message) : std::runtime_error(message), code_(code) {}
  Code code() const noexcept { return code_; }

  // The cloud is not configured for file storage: the settings' sentence that says which setting.
  static StorageError unavailable();

 private:
  Code code_;
};

}  // namespace Vorna
