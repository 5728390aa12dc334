#pragma once

#include <stdexcept>
#include <string_view>

#include "platform/Feature/Failure.hpp"

namespace Vorna {

// A failure of the cloud document clients.
class FirestoreError : public std::runtime_error, public Platform::CaseNamedError {
 public:
  enum class Code {
    cloudSyncDisabled,  // the fetch-alls of tasks and projects while cloud sync is off
    decodingError,      // a document that does not read as its record
    documentNotFound,
    encryptionError,    // a field that could not be sealed or opened
    // A user is signed in, but their recovery code (the key of their encrypted fields) is not on
    // this device.
    noRecoveryCode,
    userIDNotFound,  // the fetch-alls of tasks and projects with nobody signed in
  };

  explicit FirestoreError(Code code);

  Code code() const noexcept { return code_; }
  std::string_view caseName() const noexcept override;

 private:
  Code code_;
};

}  // namespace Vorna
