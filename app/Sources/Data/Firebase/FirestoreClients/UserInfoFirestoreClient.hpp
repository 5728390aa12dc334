#pragma once

#include <memory>
#include <optional>

#include "app/Sources/Data/Models/UserInfo.hpp"
#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The user's own document (collection "users", the document id the user id) with the recovery
// code in escrow, sealed under the escrow key of the keyring; and the assistant's service key of
// the read-only "apiKeys". No operation looks at the cloud sync setting: the profile belongs to
// the account. Each does nothing while nobody is signed in.
//
// The base forms of the reads and the listener find nothing (the recording doubles of the tests
// keep them); the live client overrides every operation.
class UserInfoFirestoreClient {
 public:
  virtual ~UserInfoFirestoreClient() = default;

  // Writes a copy of the record, merged, as the signed-in user's document (its "id" and "userID"
  // the user id); the caller's record is not changed. The recovery code goes up sealed under the
  // escrow key; without a key or a code the field is left out, so the escrow already stored stays.
  [[nodiscard]] virtual Platform::Async<void> uploadUserInfo(UserInfo info) const = 0;

  // At a sign-in with the account password: reads the user's document and keeps in the keyring,
  // under the user id, the escrow key the password gives for it (RecoveryEscrow): with the
  // escrow's salt and cost; for an escrow of the older, unsalted form, a key under a fresh salt,
  // the code opened with the older key and sealed again under the new one, written merged; without
  // an escrow, a key under a fresh salt for the next upload. The password is never kept. Nothing
  // when nobody is signed in. Throws the read's error. The base form keeps a fresh key.
  [[nodiscard]] virtual Platform::Async<void> keepEscrowKey(std::string password) const;
  // Keeps the key of a new account's first escrow (sign-up): a fresh salt at the current cost.
  static void keepNewEscrowKey(const std::string& password, const std::string& userID);

  // Follows the user's document: each change reaches the user store as stored (the escrow still
  // sealed). Nothing when nobody is signed in.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const;
  // The user's profile with the plain recovery code: the escrow opened with the escrow key (then
  // the code is handed to the auth client and kept in the keyring), or without a key the keyring's
  // copy of the code. The profile without a code when the escrow is missing or does not open;
  // nothing when nobody is signed in, the document is missing or unreadable, or there is neither a
  // key nor a kept code. Throws only the read's error.
  [[nodiscard]] virtual Platform::Async<std::optional<UserInfo>> fetchUserInfo() const;
  // The full sync's user step: fetchUserInfo, then the user store takes the profile. Throws the
  // fetch's and the store's errors.
  [[nodiscard]] virtual Platform::Async<void> syncUserInfo() const;
  // Fills the keyring item "openAiKey" from "apiKeys" when it is empty and a user is signed in.
  // Throws the read's error and that of an unreadable document.
  [[nodiscard]] virtual Platform::Async<void> fetchAIServiceKey() const;

  // The client of the `cloudPlatform` key's database.
  static std::shared_ptr<UserInfoFirestoreClient> live();
};

}  // namespace Vorna
