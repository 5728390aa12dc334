#pragma once

// The connected Google accounts: their one keyring item ("google_accounts", or
// "google_accounts.fake" while the run uses the local fake service, so a fake run never touches
// the real list), the browser sign-in that adds one, the refresh of an account's tokens and the
// purge of a removed account's calendars and events. Nothing is cached: every operation reads the
// item anew, and every change writes the whole list. E-mails are always compared normalised
// (trimmed, lower case); a record keeps the text the ID token gave.
//
// A keyring that is locked or cannot be reached is an error (Platform::KeychainError), never an
// empty list, and so is a write that failed: an operation that fails has written nothing.
// Reached through the key `googleAccountManager`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccount.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/OAuth/AuthorizationRequest.hpp"
#include "platform/OAuth/AuthorizationSession.hpp"
#include "platform/OAuth/OAuthAuthState.hpp"

namespace Vorna {

struct GoogleServiceSettings;

class GoogleAccountManager : public Platform::Actor {
 public:
  static constexpr std::string_view accountsKey = "google_accounts";
  static constexpr std::string_view fakeAccountsKey = "google_accounts.fake";
  // A token that expires within this many seconds counts as expired, so no request leaves with a
  // token that runs out on its way.
  static constexpr double expiryMarginSeconds = 60;

  GoogleAccountManager() = default;
  virtual ~GoogleAccountManager() = default;
  GoogleAccountManager(const GoogleAccountManager&) = delete;
  GoogleAccountManager& operator=(const GoogleAccountManager&) = delete;

  // -- the list

  // The stored accounts in stored order; none without an item. A list with damaged elements is
  // rewritten with the ones that still read (the rewrite's own failure is logged); a list of which
  // nothing reads throws its JsonError and stays as it is.
  [[nodiscard]] virtual Platform::Async<std::vector<GoogleAccount>> loadAccounts();
  // Replaces the first stored account with the same e-mail, or appends the record.
  [[nodiscard]] virtual Platform::Async<void> upsertAccount(GoogleAccount account);
  // Replaces the stored account with the same e-mail; false (nothing written) when there is none.
  [[nodiscard]] virtual Platform::Async<bool> updateExistingAccount(GoogleAccount account);
  // Removes every account with that e-mail and writes the list (also when none was stored); with
  // `purgeData`, then removes its calendars and events from the program (purgeAccountData).
  [[nodiscard]] virtual Platform::Async<void> removeAccount(std::string email, bool purgeData);
  // Takes the account's calendars out of "allCalendars" and its events (by their source account,
  // and Google events in its calendars) out of "allEvents", the selection, the highlight, the
  // pending creations and the event cache, and clears "defaultCalendarID" naming one of those
  // calendars. Never fails.
  [[nodiscard]] virtual Platform::Async<void> purgeAccountData(std::string email);

  // -- sign-in

  // Runs the browser sign-in and stores the account it gives, with its refresh token (or the one
  // already stored for that e-mail when Google sends none). Throws GoogleAccountError
  // configurationError before anything else when Google is not set up, authenticationFailed when
  // no window shows or the reply names no account, an OAuthError as the sign-in ended, and what
  // loading or storing the list threw. Then passes every account's e-mail to the local calendars.
  [[nodiscard]] virtual Platform::Async<GoogleAccount> authenticateNewAccount();
  // Cancels the sign-in in progress (it ends with OAuthError cancelled); nothing without one.
  [[nodiscard]] virtual Platform::Async<void> cancelSignIn();
  // Whether a sign-in is in progress.
  [[nodiscard]] Platform::Async<bool> isSigningIn();

  // -- account access

  // The stored account of that e-mail with an access token that holds for more than
  // expiryMarginSeconds, refreshed and stored anew first when it did not. Throws accountNotFound
  // (also when the account was removed while its token was refreshed), authenticationFailed
  // (no stored state), refreshTokenMissing, tokenExpired (the refresh gave no token or expiry),
  // configurationError, or the OAuthError of the refresh (invalidGrant for a revoked one).
  [[nodiscard]] virtual Platform::Async<GoogleAccount> getValidAccount(std::string email);
  // The stored OAuth state of the account; nothing without the account or a state. Throws
  // OAuthError invalidState for bytes that are not one.
  [[nodiscard]] virtual Platform::Async<std::optional<Platform::OAuthAuthState>> restoreAuthState(std::string email);

  // -- pure helpers

  // The sign-in's scopes (calendar, e-mail, contacts, other contacts, directory) and
  // access_type=offline, prompt=consent.
  static Platform::AuthorizationRequest makeAuthorizationRequest();
  // The "email" claim of an ID token's payload (its middle part, base64url, padded or not);
  // nothing unless the token has three parts and the payload is a JSON object with a string there.
  static std::optional<std::string> emailFromIDToken(std::string_view idToken);

 private:
  std::vector<GoogleAccount> loadNow();
  void storeNow(const std::vector<GoogleAccount>& accounts);
  void upsertNow(GoogleAccount account);
  bool updateExistingNow(GoogleAccount account);
  void purgeNow(const std::string& email);
  [[nodiscard]] Platform::Async<GoogleAccount> signIn(GoogleServiceSettings settings);
  [[nodiscard]] Platform::Async<GoogleAccount> validAccount(std::string email);
  [[nodiscard]] Platform::Async<void> refreshOwnerAddresses();

  Platform::HttpClient http_;
  Platform::Logger logger_{"GoogleAccountManager"};
  std::optional<Platform::AuthorizationSession> currentAuthSession_;  // on the strand
  std::uint64_t signInGeneration_ = 0;  // which sign-in set currentAuthSession_
};

// One manager for the process; a fresh one per read in tests.
struct GoogleAccountManagerKey {
  using Value = std::shared_ptr<GoogleAccountManager>;
  static constexpr std::string_view name = "googleAccountManager";
  static Value liveValue();
  static Value testValue() { return std::make_shared<GoogleAccountManager>(); }
};

}  // namespace Vorna
