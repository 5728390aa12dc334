#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

// A keychain operation that could not be carried out. A missing item is not an error: reads
// answer "none" for it, so a locked or unreachable keyring is never mistaken for an absent secret.
class KeychainError : public std::runtime_error {
 public:
  enum class Kind {
    locked,       // the keyring holding the item is locked and was not unlocked
    unavailable,  // no Secret Service is reachable
    failed,       // the service refused or failed the operation
  };

  KeychainError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace Platform
