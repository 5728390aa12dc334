#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClientKey.hpp"
#include "app/Sources/Data/Models/AuthState.hpp"
#include "platform/Concurrency/Async.hpp"

namespace Vorna {

// The authentication client, as far as the stores and the launch need it: who is signed in.
class FirebaseAuthClient {
 public:
  virtual ~FirebaseAuthClient() = default;

  // The signed-in user's id, or nothing when nobody is signed in or the id is empty. Never fails.
  [[nodiscard]] virtual Platform::Async<std::optional<std::string>> currentUserID() const = 0;

  // The signed-in user's recovery code: the one the shared "authState" holds unless it is empty
  // or "Error", else the keychain's item for the user, which is then kept in "authState". Nothing
  // when neither has one; a keychain failure is logged and gives nothing.
  [[nodiscard]] virtual Platform::Async<std::optional<std::string>> recoveryCode() const;

  // The signed-in account's e-mail address as the shared "authState" holds it; nothing when nobody
  // is signed in or it is empty.
  [[nodiscard]] virtual Platform::Async<std::optional<std::string>> email() const;
  // Keeps `code` as the signed-in user's recovery code in the shared "authState" (under its lock),
  // so that recoveryCode() gives it from then on. Does nothing while nobody is signed in; never fails.
  [[nodiscard]] virtual Platform::Async<void> setRecoveryCode(std::string code) const;

  // Starts following sign-in changes; a second call does nothing. Nobody can sign in in this
  // build, so there is nothing to follow yet.
  [[nodiscard]] virtual Platform::Async<void> startAuthStateListener() const;
  // Rebuilds the authentication state from the signed-in account, publishes it in the shared
  // "authState" and returns it: the signed-out state in this build. Never fails.
  [[nodiscard]] virtual Platform::Async<AuthState> refreshAuthState() const;

  // The live client: the user of the shared "authState" when it says a user is signed in.
  static std::shared_ptr<FirebaseAuthClient> live();

 private:
  mutable std::atomic<bool> listening_{false};
};

}  // namespace Vorna
