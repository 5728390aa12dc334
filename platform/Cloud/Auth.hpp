#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Cloud/AuthError.hpp"
#include "platform/Cloud/AuthStateChange.hpp"
#include "platform/Cloud/CloudConfiguration.hpp"
#include "platform/Cloud/TokenProvider.hpp"
#include "platform/Cloud/User.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Clock.hpp"

namespace Platform {
class HttpClient;
class KeychainStore;
}  // namespace Platform

namespace Platform::Cloud {

// The identity client: e-mail accounts, their ID tokens and the session kept in the keyring.
//
// Each call is a JSON POST to the identity service with the project's API key; the token service
// refreshes the ID token five minutes before it expires (on the `clock`) and on demand, one
// request however many callers wait. Lookups and refreshes retry network failures, 429 and 5xx
// after 1, 2 and 4 s; sign-up, sign-in, password reset and deletion never retry (a retried sign-up
// would meet its own account). The session (user and refresh token) lives in one keyring item;
// without a usable keyring it lives in memory for this run, and the calls that would have stored
// it say so. Passwords, tokens and bodies never reach a log.
class Auth final : public TokenProvider, public std::enable_shared_from_this<Auth> {
 public:
  struct Options {
    CloudConfiguration configuration;
    std::shared_ptr<HttpClient> http;
    // Null: no keyring at all (as a locked or unreachable one, the session stays in memory).
    std::shared_ptr<KeychainStore> keychain;
    // Token expiries and retry waits; the `continuousClock` dependency in the program.
    ClockRef clock;
  };

  // Whether the session is kept for the next start.
  enum class Persistence { keyring, memoryOnly };

  struct SignInResult {
    User user;
    Persistence persistence = Persistence::keyring;
  };
  struct RestoreResult {
    std::optional<User> user;  // nothing: signed out
    Persistence persistence = Persistence::keyring;
  };

  using Listener = std::function<void(const AuthStateChange&)>;
  using ListenerID = std::uint64_t;

  static std::shared_ptr<Auth> make(Options options);
  ~Auth() override;
  Auth(const Auth&) = delete;
  Auth& operator=(const Auth&) = delete;

  const CloudConfiguration& configuration() const;

  // Creates an account and signs it in.
  [[nodiscard]] Async<SignInResult> createAccount(std::string email, std::string password);
  [[nodiscard]] Async<SignInResult> signIn(std::string email, std::string password);
  // A fresh sign-in of the signed-in user (before a sensitive change). Another account's
  // credentials throw AuthError{userMismatch} and the current session is kept.
  [[nodiscard]] Async<SignInResult> reauthenticate(std::string email, std::string password);
  [[nodiscard]] Async<void> sendPasswordReset(std::string email);
  // Deletes the signed-in account and ends the session as a sign-out does.
  [[nodiscard]] Async<void> deleteAccount();
  // Looks the signed-in user up again and keeps what the service says.
  [[nodiscard]] Async<User> reloadUser();

  // Reads the keyring's session (off the calling thread) into memory; call before the first
  // authenticated request. A missing or unreadable item is "signed out"; a locked or unreachable
  // keyring gives signed out with memoryOnly. Looks the restored user up when the network allows.
  [[nodiscard]] Async<RestoreResult> restoreSession();

  // Removes the keyring item and forgets the tokens. A removal the keyring refuses throws
  // AuthError{keychainError} and the session stays.
  void signOut();

  // The signed-in user, from memory.
  std::optional<User> currentUser() const;
  std::optional<std::string> currentUID() const override;
  [[nodiscard]] Async<std::string> idToken(bool forceRefresh = false) override;

  // Calls `listener` with the current state at once (on the delivery strand), then on each
  // sign-in, sign-out and change of user, in order.
  ListenerID addStateListener(Listener listener);
  void removeStateListener(ListenerID id);

  // The session and its listeners, shared with the requests under way (defined with the client).
  struct State;

 private:
  explicit Auth(Options options);
  std::shared_ptr<State> state_;
};

}  // namespace Platform::Cloud
