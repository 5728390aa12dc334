#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClientKey.hpp"
#include "app/Sources/Data/Models/AuthState.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The account service the features, the launch and the cloud clients hold. The live client
// forwards to the `authStateManager` dependency (read at each call) and speaks to the cloud
// platform's identity client for the rest. The defaults here are what a client that cannot sign
// anyone in does (test doubles override what they need).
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

  // Restores the kept session, then starts following sign-in changes; a second call does
  // nothing. A keyring that cannot keep the session shows why a sign-in will not be restored.
  [[nodiscard]] virtual Platform::Async<void> startAuthStateListener() const;
  // Rebuilds the authentication state from the signed-in account, publishes it in the shared
  // "authState" and returns it. Never fails.
  [[nodiscard]] virtual Platform::Async<AuthState> refreshAuthState() const;

  // True once signed in; the service's error is thrown (after the warning "Error signing in").
  [[nodiscard]] virtual Platform::Async<bool> signInWithEmail(std::string email, std::string password) const;
  // The account tray's sign-in: as signInWithEmail, except that a sign-in as another account than
  // the one the local data belongs to waits while records exist only on this computer. Then their
  // count is returned and nothing of the new account is published until continueAccountSwitch()
  // (the other account's data goes, the sign-in is published) or cancelAccountSwitch() (the new
  // session is signed out again, the local data stays). Nothing when the sign-in went through.
  [[nodiscard]] virtual Platform::Async<std::optional<std::uint64_t>> signInAskingBeforeTeardown(
      std::string email, std::string password) const;
  [[nodiscard]] virtual Platform::Async<void> continueAccountSwitch() const;
  [[nodiscard]] virtual Platform::Async<void> cancelAccountSwitch() const;
  // True once the account exists and is signed in; the service's error is thrown.
  [[nodiscard]] virtual Platform::Async<bool> signUp(std::string email, std::string password) const;
  // The account tray's sign-up: as signUp, held before another account's data goes as
  // signInAskingBeforeTeardown holds a sign-in, with the same answers. A cancel signs the new
  // account out on this computer; the account stays made at the service.
  [[nodiscard]] virtual Platform::Async<std::optional<std::uint64_t>> signUpAskingBeforeTeardown(
      std::string email, std::string password) const;
  // Signs out: waits a few seconds for the queued cloud writes, ends the session, refreshes and
  // turns cloud sync off. A failure shows "Error signing out" and changes nothing. Never throws.
  [[nodiscard]] virtual Platform::Async<void> signOut() const;
  // Asks the service to mail a password-reset link; its error is thrown.
  [[nodiscard]] virtual Platform::Async<void> sendPasswordReset(std::string email) const;
  // Deletes the signed-in account after re-authenticating with `password` and removing its cloud
  // data; false (after the warning "Error deleting account") when anything fails or nobody is
  // signed in. Never throws.
  [[nodiscard]] virtual Platform::Async<bool> deleteAccount(std::string password) const;

  static constexpr std::string_view keyringUnavailableMessage =
      "Your sign-in could not be restored: the desktop keyring is locked or not available.";
  // The start found the data of an account whose kept session is gone from the keyring: removed
  // there, or, for a data folder that shared its items with another before each folder had its
  // own, kept by that other folder. Shown in the banner and, until the next sign-in, where the
  // sync's state is shown.
  static constexpr std::string_view sessionRemovedMessage =
      "You are signed out: this data folder's sign-in is no longer in the keyring. Sign in again to go on; "
      "your data here is kept.";

  // The live client, over the manager.
  static std::shared_ptr<FirebaseAuthClient> live();
};

}  // namespace Vorna
