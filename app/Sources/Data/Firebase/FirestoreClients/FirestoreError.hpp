#pragma once

#include <stdexcept>
#include <string_view>

#include "platform/Feature/Failure.hpp"

namespace Vorna {

// A failure of the cloud document clients.
class FirestoreError : public std::runtime_error, public Platform::CaseNamedError {
 public:
  enum class Code {
    // A user is signed in, but their recovery code (the key of their encrypted fields) is not on
    // this device.
    noRecoveryCode,
    // Cloud sync is on for a signed-in user, but this build has no cloud document database to talk
    // to; nothing was written or read.
    unavailable,
    // Cloud sync is switched off; the query was not sent.
    cloudSyncDisabled,
    // Nobody is signed in; the query was not sent.
    userIDNotFound,
  };

  explicit FirestoreError(Code code);

  Code code() const noexcept { return code_; }
  std::string_view caseName() const noexcept override;

 private:
  Code code_;
};

}  // namespace Vorna
