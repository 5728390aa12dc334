/*
 * Gives each error code a sentence for people and a short name for logs. The sentence is fixed at
 * construction and reached through `what()`, while the name is looked up from the kept code on
 * request.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"

namespace Vorna {

namespace {
// The switch has no default, which lets a compiler warn when a new code lacks a sentence. The
// return after it serves a value outside the listed codes.
const char* messageFor(FirestoreError::Code code) {
  switch (code) {
    case FirestoreError::Code::cloudSyncDisabled:
      return "Cloud sync is turned off.";
    case FirestoreError::Code::decodingError:
      return "A cloud document could not be read.";
    case FirestoreError::Code::documentNotFound:
      return "The cloud document was not found.";
    case FirestoreError::Code::encryptionError:
      return "A field of a cloud document could not be encrypted or decrypted.";
    case FirestoreError::Code::noRecoveryCode:
      return "No recovery code is stored on this device.";
    case FirestoreError::Code::userIDNotFound:
      return "Nobody is signed in.";
  }
  return "Cloud error.";
}
}  // namespace

FirestoreError::FirestoreError(Code code) : std::runtime_error(messageFor(code)), code_(code) {}

// The views point at string literals, so a name stays valid after the error object is gone.
// `failureKind` puts "FirestoreError." in front of it.
std::string_view FirestoreError::caseName() const noexcept {
  switch (code_) {
    case Code::cloudSyncDisabled:
      return "cloudSyncDisabled";
    case Code::decodingError:
      return "decodingError";
    case Code::documentNotFound:
      return "documentNotFound";
    case Code::encryptionError:
      return "encryptionError";
    case Code::noRecoveryCode:
      return "noRecoveryCode";
    case Code::userIDNotFound:
      return "userIDNotFound";
  }
  return "unknown";
}

}  // namespace Vorna
