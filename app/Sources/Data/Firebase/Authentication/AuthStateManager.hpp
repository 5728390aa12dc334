#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Data/Firebase/Authentication/AuthStateManagerKey.hpp"
#include "app/Sources/Data/Models/AuthState.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Platform::Cloud {
class Auth;
struct AuthStateChange;
struct User;
}  // namespace Platform::Cloud

namespace Vorna {

// Who is signed in, as the program sees it, over the cloud platform's identity client (the
// `cloudPlatform` dependency, read at each call): e-mail sign-in and sign-up, account deletion,
// and the shared "authState" rebuilt from the signed-in account and the recovery code in the
// keyring. An account counts as authenticated only when its recovery code is on this computer;
// a signed-in account without one reads unauthenticated, which makes the account tray ask for it.
//
// Every operation runs on the manager's own strand. While nothing is configured, sign-in,
// sign-up and deletion fail with NotConfigured and a refresh reads signed out.
class AuthStateManager final : public Platform::Actor, public std::enable_shared_from_this<AuthStateManager> {
 public:
  class NotConfigured : public std::runtime_error {
   public:
    NotConfigured() : std::runtime_error("Cloud accounts are not set up on this computer.") {}
  };

  // The manager's own fields, for the operations that read them together.
  struct Fields {
    AuthenticationState authenticationState = AuthenticationState::unauthenticated;
    bool listening = false;
    std::string displayName;
    std::optional<std::string> recoveryCode;
    UserInfo user = UserInfo::blank();
    // Signed in at the service but held before another account's data goes: nothing of this
    // user is published or used until the switch goes on.
    std::optional<std::string> heldAccount;
    bool operator==(const Fields&) const = default;
  };

  // Removes the account's cloud data after the re-authentication and before the account goes.
  using DataRemoval = std::function<Platform::Async<void>(std::string userID)>;

  AuthStateManager();
  explicit AuthStateManager(Fields initial);
  ~AuthStateManager();
  AuthStateManager(const AuthStateManager&) = delete;
  AuthStateManager& operator=(const AuthStateManager&) = delete;

  // Rebuilds the state from the signed-in account and the keyring's recovery code, publishes it
  // in "authState" and returns it. Signed out: the signed-out state; the fields stay. A code that
  // is empty or "Error" counts as none.
  [[nodiscard]] Platform::Async<AuthState> refreshAuthState();
  // The user's e-mail; nothing (logged) when it is empty.
  [[nodiscard]] Platform::Async<std::optional<std::string>> registeredEmail();
  // The cached code, else the keyring's (kept in the cache); nothing when neither is usable.
  [[nodiscard]] Platform::Async<std::optional<std::string>> loadRecoveryCode();
  // The user's id while signed in; nothing after a sign-out.
  [[nodiscard]] Platform::Async<std::optional<std::string>> currentUserID();

  // True on success; the service's error is thrown after the warning "Error signing in".
  [[nodiscard]] Platform::Async<bool> signInWithEmail(std::string email, std::string password);
  // As signInWithEmail, except that an account other than the one the local data belongs to
  // ("cloud.dataOwner") is held before that data goes while records exist only on this computer
  // (UnsentRecords, counted before the service is asked): their count is returned and the
  // session stays unpublished until continueAccountSwitch() or cancelAccountSwitch(). Nothing
  // when the sign-in went through.
  [[nodiscard]] Platform::Async<std::optional<std::uint64_t>> signInAskingBeforeTeardown(std::string email,
                                                                                        std::string password);
  // The held sign-in or sign-up goes on: the other account's data goes, then the session is published.
  // Nothing is held: does nothing.
  [[nodiscard]] Platform::Async<void> continueAccountSwitch();
  // The held session is signed out again; the local data and its owner stay as they were, and
  // no warning is shown unless the service's session cannot be ended.
  [[nodiscard]] Platform::Async<void> cancelAccountSwitch();
  // True on success; the service's error is thrown (no warning).
  [[nodiscard]] Platform::Async<bool> signUp(std::string email, std::string password);
  // As signUp, held as signInAskingBeforeTeardown holds a sign-in (the account stays made at the
  // service whatever the answer).
  [[nodiscard]] Platform::Async<std::optional<std::uint64_t>> signUpAskingBeforeTeardown(std::string email,
                                                                                        std::string password);
  // Deletes the signed-in account: re-authenticates with `password`, removes its cloud data
  // through `removeData`, then deletes the account. False, after the
  // warning "Error deleting account", when any step fails; an account linked to the third-party
  // sign-in that this desktop lacks is refused before anything. Never throws.
  [[nodiscard]] Platform::Async<bool> deleteAccount(Platform::Cloud::User account, std::string password,
                                                    DataRemoval removeData);

  [[nodiscard]] Platform::Async<void> setUser(UserInfo user);
  [[nodiscard]] Platform::Async<void> setAuthenticationState(AuthenticationState state);
  [[nodiscard]] Platform::Async<void> setRecoveryCode(std::string code);
  // After a sign-out: the user and the code are forgotten, so no client goes on as that user.
  [[nodiscard]] Platform::Async<void> forgetAccount();
  // Holds `userID`'s sign-in, forgetting what was set for it meanwhile, and refreshes; or ends the
  // hold (the caller refreshes once the data is settled). The sign-in's own step.
  [[nodiscard]] Platform::Async<void> holdAccount(std::optional<std::string> userID);
  // Installs the identity client's one state listener (a second call does nothing).
  [[nodiscard]] Platform::Async<void> startListening();
  [[nodiscard]] Platform::Async<Fields> fields();

  // The listener's body: one task per change, which sets the user and the state and refreshes.
  // A session the service ended shows "Your session has ended. Sign in again." first.
  void handleAuthStateChange(const Platform::Cloud::AuthStateChange& change);

  static constexpr std::string_view sessionEndedMessage = "Your session has ended. Sign in again.";
  static constexpr std::string_view appleAccountMessage =
      "This account uses Sign in with Apple, which is not available on Linux. Delete it on a device that offers Sign in "
      "with Apple.";
  static constexpr std::string_view offlineDeletionMessage =
      "Your data could not be removed from the cloud. Check your connection and try again.";

 private:
  AuthState refreshNow();
  void forgetNow();
  [[nodiscard]] Platform::Async<void> applyChange(std::optional<UserInfo> user);
  std::shared_ptr<Platform::Cloud::Auth> auth() const;

  Fields fields_;
  std::uint64_t listenerID_ = 0;
  std::shared_ptr<Platform::Cloud::Auth> listenedAuth_;
};

}  // namespace Vorna
