/*
 * Keeps the signed-in Google accounts as one list in the keychain and hands out accounts whose
 * access token is still good. A change to the list reads it whole, edits it and writes it back, so
 * public calls run this work through onActor, where two changes cannot mix. Signing in opens a
 * browser session and turns its tokens into an account; a later request returns that account as
 * stored or refreshes and stores its tokens first. Accounts are matched by normalized address.
 * Removing one can also purge its calendars, events and sync tokens, and sign-in and removal both
 * end by passing the remaining addresses to the Apple calendar control.
 */
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <utility>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/SyncTokenStore.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/GoogleAccountManager/OpenURLKey.hpp"
#include "app/Sources/Data/GoogleAccountManager/SignInWindowKey.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "core/Sources/Models/Participant.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Crypto/Base64.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Keychain/KeychainError.hpp"
#include "platform/Keychain/KeychainKey.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/OAuth/OAuthClient.hpp"
#include "platform/OAuth/OAuthError.hpp"
#include "platform/OAuth/SelfFetchingOpener.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using Case = GoogleAccountError::Case;

// The fake service has a keychain item of its own, so its accounts do not mix with real ones. The
// name is worked out at each call and follows the current settings.
std::string_view itemName() {
  return GoogleServiceSettings::current().isFakeService() ? GoogleAccountManager::fakeAccountsKey
                                                          : GoogleAccountManager::accountsKey;
}

// Normalizes just the first address. The second must be normalized already, which lets callers do
// it once before a loop.
bool sameAccount(const std::string& email, const std::string& normalized) {
  return ZelCore::normalizedEmail(email) == normalized;
}

// The values fill the structure by position, so their order must match its fields: the
// authorization endpoint first, the secret last.
Platform::OAuthClientConfiguration configuration(const GoogleServiceSettings& settings) {
  return {settings.authorizationEndpoint, settings.tokenEndpoint, settings.clientID, settings.clientSecret};
}

// The date generator of the caller's context, for the client's threads, which have none.
std::function<Platform::Date()> currentDates() {
  const auto dates = Platform::Dependency<Platform::DateKey>{}();
  return [dates] { return dates(); };
}

// A state that cannot be written as text gives an empty result and does not fail the sign-in. The
// account then works until its token runs out, when validAccount finds no state and asks for a new
// sign-in through authenticationFailed.
std::optional<std::vector<std::uint8_t>> serialized(const Platform::OAuthAuthState& state) {
  try {
    const std::string text = state.serialize();
    return std::vector<std::uint8_t>(text.begin(), text.end());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// One manager serves the whole program. The accounts, the sign-in session and the order of the
// work on them depend on everybody using the same one.
GoogleAccountManagerKey::Value GoogleAccountManagerKey::liveValue() {
  static const auto manager = std::make_shared<GoogleAccountManager>();
  return manager;
}

// ---- the list ----

std::vector<GoogleAccount> GoogleAccountManager::loadNow() {
  const std::string_view name = itemName();
  const auto bytes = Platform::Dependency<Platform::KeychainKey>{}()->read(name);
  // No item means that no account was ever stored, which is an empty list and not an error. A
  // failing keychain read throws to the caller instead.
  if (!bytes) return {};
  const std::string text(bytes->begin(), bytes->end());
  try {
    // The strict reading comes first; the lossy one below is tried just when this fails, so an
    // intact list is taken as it is.
    return GoogleAccount::decodeList(text);
  } catch (const Platform::JsonError&) {
    logger_.error("Failed to decode Google accounts. Attempting lossy recovery.");
  }
  auto stored = GoogleAccount::readStored(text);
  if (stored.repairedText) {
    try {
      const auto& repaired = *stored.repairedText;
      // The repaired text is stored in place of the damaged one. If that write fails it is only
      // logged, since the recovered accounts are in hand and can still be used.
      Platform::Dependency<Platform::KeychainKey>{}()->write(
          name, std::span(reinterpret_cast<const std::uint8_t*>(repaired.data()), repaired.size()));
    } catch (const Platform::KeychainError& error) {
      logger_.error("Failed to store the recovered Google accounts: {}", Platform::pub(std::string(error.what())));
    }
  }
  return std::move(stored.accounts);
}

// Gives the addresses for callers that can do without them: errors are logged and the result is
// what was read so far, possibly empty. It uses the lossy reading directly and, unlike loadNow,
// writes no repaired text back.
std::vector<std::string> GoogleAccountManager::storedAccountEmails() {
  std::vector<std::string> emails;
  try {
    const auto bytes = Platform::Dependency<Platform::KeychainKey>{}()->read(itemName());
    if (!bytes) return emails;
    for (const auto& account : GoogleAccount::readStored(std::string(bytes->begin(), bytes->end())).accounts) {
      emails.push_back(account.email);
    }
  } catch (const std::exception& error) {
    Platform::Logger("GoogleAccountManager").error("Failed to read the Google accounts' addresses: {}",
                                                   Platform::pub(std::string(error.what())));
  }
  return emails;
}

// Replaces the whole item, so the list passed in must be complete. An account missing from it is
// lost, which is why callers load the list right before.
void GoogleAccountManager::storeNow(const std::vector<GoogleAccount>& accounts) {
  const std::string text = GoogleAccount::encodeList(accounts);
  Platform::Dependency<Platform::KeychainKey>{}()->write(
      itemName(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Adds the account or replaces the one with the same address. Reading and writing are two steps,
// so this has to run on the actor; otherwise two calls could start from the same list and the
// later write would undo the earlier.
void GoogleAccountManager::upsertNow(GoogleAccount account) {
  auto accounts = loadNow();
  const std::string normalized = ZelCore::normalizedEmail(account.email);
  // A match is replaced where it stands, so the order of the accounts stays the same; a new one
  // goes to the end.
  const auto found = std::ranges::find_if(accounts, [&](const auto& a) { return sameAccount(a.email, normalized); });
  if (found != accounts.end()) {
    *found = std::move(account);
  } else {
    accounts.push_back(std::move(account));
  }
  storeNow(accounts);
}

// Saves an account just when it is still in the list. After a token refresh this keeps an account
// the user removed in the meantime from coming back.
bool GoogleAccountManager::updateExistingNow(GoogleAccount account) {
  const std::string normalized = ZelCore::normalizedEmail(account.email);
  const auto accounts = loadNow();
  if (std::ranges::none_of(accounts, [&](const auto& a) { return sameAccount(a.email, normalized); })) return false;
  upsertNow(std::move(account));
  return true;
}

Platform::Async<std::vector<GoogleAccount>> GoogleAccountManager::loadAccounts() {
  return onActor([this] { return loadNow(); });
}

Platform::Async<void> GoogleAccountManager::upsertAccount(GoogleAccount account) {
  return onActor([this, account = std::move(account)]() mutable { upsertNow(std::move(account)); });
}

Platform::Async<bool> GoogleAccountManager::updateExistingAccount(GoogleAccount account) {
  return onActor([this, account = std::move(account)]() mutable { return updateExistingNow(std::move(account)); });
}

// Removes the account on the actor, with its data if asked, and then brings the owner addresses up
// to date. An address that is not in the list causes no error.
Platform::Async<void> GoogleAccountManager::removeAccount(std::string email, bool purgeData) {
  auto removing = onActor([this, email = std::move(email), purgeData] {
    const std::string normalized = ZelCore::normalizedEmail(email);
    auto accounts = loadNow();
    std::erase_if(accounts, [&](const auto& a) { return sameAccount(a.email, normalized); });
    storeNow(accounts);
    // Comes after the shortened list is stored, so a failed keychain write leaves the account's
    // calendars and events in place.
    if (purgeData) purgeNow(normalized);
  });
  co_await std::move(removing);
  // Started once the removal has ended, so the list it loads no longer has the account.
  auto refreshing = refreshOwnerAddresses();
  co_await std::move(refreshing);
}

Platform::Async<void> GoogleAccountManager::purgeAccountData(std::string email) {
  return onActor([this, email = std::move(email)] { purgeNow(ZelCore::normalizedEmail(email)); });
}

// Clears what the program holds for the account, from the planner's lists to the cached events and
// sync tokens. The address must be normalized, since sameAccount compares it as it is.
void GoogleAccountManager::purgeNow(const std::string& email) {
  // Only what belongs to the account by its own source goes: another account's events stay even
  // in a calendar of the same id, and local events always stay.
  const auto ofAccount = [&email](const ZelCore::CalendarSource& source) {
    return source.isGoogle() && sameAccount(source.email().value_or(""), email);
  };
  std::unordered_set<std::string> calendars;
  Platform::Shared(SharedKeys::allCalendars).withLock([&](auto& list) {
    list.removeIf([&](const ZelCore::UserCalendar& calendar) {
      if (!ofAccount(calendar.calendarSource)) return false;
      // The ids are gathered while the calendars go, because the default calendar is checked
      // against them further down. The events below are handled in the same way.
      calendars.insert(calendar.id);
      return true;
    });
  });
  std::unordered_set<std::string> events;
  Platform::Shared(SharedKeys::allEvents).withLock([&](auto& list) {
    list.removeIf([&](const ZelCore::Event& event) {
      if (!ofAccount(event.source)) return false;
      events.insert(event.id);
      return true;
    });
  });
  // Takes the removed events out of a list of ids. Selection and highlighting would otherwise
  // still point to events that no longer exist.
  const auto dropRemoved = [&events](std::vector<std::string>& ids) {
    std::erase_if(ids, [&](const std::string& id) { return events.contains(id); });
  };
  Platform::Shared(SharedKeys::selectedEvents).withLock(dropRemoved);
  Platform::Shared(SharedKeys::highlightedEvents).withLock(dropRemoved);
  Platform::Shared(SharedKeys::pendingGoogleEventCreations).withLock([&events](auto& pending) {
    // The entries are keyed by event id, so a creation still pending for a removed event is
    // dropped with it.
    std::erase_if(pending, [&](const auto& entry) { return events.contains(entry.first); });
  });
  Platform::Shared(SharedKeys::defaultCalendarID).withLock([&calendars](std::optional<std::string>& id) {
    // A default calendar is cleared just when it was among the removed ones; one from another
    // account stays chosen.
    if (id && calendars.contains(*id)) id.reset();
  });
  if (!events.empty()) {
    auto cache = Platform::Dependency<EventCacheManagerKey>{}();
    // The set is copied into the task, which may still run after this method has returned.
    Platform::spawn([cache, events] { return cache->removeEvents(events, {}, {}); });
  }
  // Done even when no event was removed. With an old sync token Google reports just later changes,
  // so an account added again would not get back the events deleted here.
  auto tokens = Platform::Dependency<SyncTokenStoreKey>{}();
  Platform::spawn([tokens, email] { return tokens->removeTokens(email); });
}

// Hands over the complete list of addresses and not a single change, so it can be called after
// either a sign-in or a removal.
Platform::Async<void> GoogleAccountManager::refreshOwnerAddresses() {
  auto loading = loadAccounts();
  const auto accounts = co_await std::move(loading);
  std::vector<std::string> emails;
  for (const auto& account : accounts) emails.push_back(account.email);
  auto refreshing = Platform::Dependency<AppleCalendarControlKey>{}()->refreshOwnerAddresses(std::move(emails));
  co_await std::move(refreshing);
}

// ---- sign-in ----

Platform::AuthorizationRequest GoogleAccountManager::makeAuthorizationRequest() {
  // Offline access asks Google for a refresh token, and the forced consent makes it give one again
  // to a user who has agreed before. Without them an account would stop working when its first
  // access token ran out.
  return {{"https://www.googleapis.com/auth/calendar", "https://www.googleapis.com/auth/userinfo.email",
           "https://www.googleapis.com/auth/contacts.readonly",
           "https://www.googleapis.com/auth/contacts.other.readonly",
           "https://www.googleapis.com/auth/directory.readonly"},
          {{"access_type", "offline"}, {"prompt", "consent"}}};
}

// Reads the address from the middle part of an ID token. Whatever does not fit, from a wrong
// number of parts to a missing claim, gives an empty result and no exception, and signIn turns
// that into a failed sign-in.
std::optional<std::string> GoogleAccountManager::emailFromIDToken(std::string_view idToken) {
  const auto first = idToken.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = idToken.find('.', first + 1);
  // Exactly two dots are allowed: "a.b" fails because there is no second one, "a.b.c.d" because
  // there is a third.
  if (second == std::string_view::npos || idToken.find('.', second + 1) != std::string_view::npos) return std::nullopt;
  // These tokens leave out the padding of Base64, so it is put back until the length is a multiple
  // of four: 10 characters get two signs, 11 get one, 12 none.
  std::string payload(idToken.substr(first + 1, second - first - 1));
  while (payload.size() % 4 != 0) payload.push_back('=');
  const auto bytes = Platform::Base64::decodeURL(payload);
  if (!bytes) return std::nullopt;
  try {
    const Platform::Json claims = Platform::parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!claims.is_object()) return std::nullopt;
    const auto email = claims.find("email");
    // The claim must be a text; with another type the get call below would throw.
    if (email == claims.end() || !email->is_string()) return std::nullopt;
    return email->get<std::string>();
  } catch (const Platform::JsonError&) {
    return std::nullopt;
  }
}

// Checks the settings before any browser opens. The owner addresses are refreshed after signIn has
// stored the account, so the new one is among them.
Platform::Async<GoogleAccount> GoogleAccountManager::authenticateNewAccount() {
  GoogleServiceSettings settings = GoogleServiceSettings::current();
  if (!settings.isConfigured()) throw GoogleAccountError(Case::configurationError);
  auto signingIn = onActor(signIn(std::move(settings)));
  auto account = co_await std::move(signingIn);
  auto refreshing = refreshOwnerAddresses();
  co_await std::move(refreshing);
  co_return account;
}

// Runs one sign-in from the browser to the stored account. The session is kept in a member while
// it waits, so that cancelSignIn can reach it.
Platform::Async<GoogleAccount> GoogleAccountManager::signIn(GoogleServiceSettings settings) {
  const auto request = makeAuthorizationRequest();
  // The window is asked for on the main actor and before the browser opens, so that it can be
  // brought back to the front afterwards. Without a window there is no sign-in.
  auto asking = Platform::MainActor::run([] { return Platform::Dependency<SignInWindowKey>{}()(); });
  const std::optional<SignInWindowKey::Raise> window = co_await std::move(asking);
  if (!window) throw GoogleAccountError(Case::authenticationFailed);
  // Loaded before the browser opens, so an unreadable keychain stops the sign-in early. It serves
  // later as the source of an earlier refresh token.
  const auto accounts = loadNow();

  const Platform::OAuthClient client(configuration(settings), http_, Platform::Dependency<Platform::ContinuousClockKey>{}(),
                                     currentDates());
  const Platform::BrowserOpener opener = settings.isFakeService() ? Platform::BrowserOpener(Platform::SelfFetchingOpener())
                                                                  : Platform::BrowserOpener(Platform::Dependency<OpenURLKey>{}());
  const auto session = client.authorize(request, opener);
  currentAuthSession_ = session;
  // Tells this sign-in from one started while it waits. If the first has number 1 and a second
  // takes 2, the first finds 2 when it ends and leaves the second's session in place.
  const auto generation = ++signInGeneration_;
  std::optional<Platform::OAuthAuthState> state;
  std::exception_ptr failure;
  try {
    auto waiting = session.result();
    state = co_await std::move(waiting);
  } catch (...) {
    // Kept for later, because the session must be cleared and the window raised before the error
    // goes on to the caller.
    failure = std::current_exception();
  }
  if (generation == signInGeneration_) currentAuthSession_.reset();
  bool redirected = state.has_value();
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const Platform::OAuthError& error) {
      // A refusal in the browser also counts, since the user has finished there and should see the
      // program again. After other failures, such as a cancelled session, the window is not
      // raised.
      redirected = error.kind() == Platform::OAuthError::Kind::accessDenied;
    } catch (...) {
    }
  }
  if (redirected) Platform::MainActor::post(*window);
  if (failure) std::rethrow_exception(failure);

  const auto& response = state->lastTokenResponse;
  // An account cannot be built without these values. The refresh token is not among them, since an
  // earlier one may stand in for it.
  if (!response || !response->accessToken || !response->accessTokenExpiry || !response->idToken) {
    throw GoogleAccountError(Case::authenticationFailed);
  }
  const auto email = emailFromIDToken(*response->idToken);
  if (!email) throw GoogleAccountError(Case::authenticationFailed);

  std::string refreshToken;
  if (response->refreshToken && !response->refreshToken->empty()) {
    refreshToken = *response->refreshToken;
    logger_.notice("Received a new refresh token for Google account {}", Platform::priv(*email));
  } else {
    logger_.notice("No refresh token received for Google account {}", Platform::priv(*email));
    const std::string normalized = ZelCore::normalizedEmail(*email);
    const auto stored = std::ranges::find_if(accounts, [&](const auto& a) { return sameAccount(a.email, normalized); });
    // Google may leave out the refresh token when it has already issued one. The stored one is
    // then kept; otherwise the account would lose it when upsertNow replaces the entry.
    if (stored != accounts.end() && !stored->refreshToken.empty()) {
      refreshToken = stored->refreshToken;
      logger_.notice("Reusing existing refresh token for Google account {}", Platform::priv(*email));
    } else {
      logger_.error("No existing refresh token found for Google account {}", Platform::priv(*email));
    }
  }
  // The state refreshes with the refresh token the account keeps, the reused one included.
  if (!refreshToken.empty()) state->refreshToken = refreshToken;
  // The state is serialized here, after its refresh token was set, so both copies agree. With no
  // refresh token at all the account is still stored and works until its access token runs out;
  // validAccount then throws refreshTokenMissing.
  GoogleAccount account{*email, *response->accessToken, refreshToken, *response->accessTokenExpiry, serialized(*state), ""};
  upsertNow(account);
  co_return account;
}

Platform::Async<void> GoogleAccountManager::cancelSignIn() {
  return onActor([this] {
    // Just signals the session. The member is cleared in signIn once its wait ends, so isSigningIn
    // may still say true for a moment. With no session nothing happens.
    if (currentAuthSession_) currentAuthSession_->cancel();
  });
}

Platform::Async<bool> GoogleAccountManager::isSigningIn() {
  return onActor([this] { return currentAuthSession_.has_value(); });
}

// ---- account access ----

Platform::Async<GoogleAccount> GoogleAccountManager::getValidAccount(std::string email) {
  return onActor(validAccount(std::move(email)));
}

// Returns the account as stored while its token has enough time left, and otherwise refreshes the
// token and saves the result. What a refresh needs is checked in turn, each with its own error,
// before any request goes out.
Platform::Async<GoogleAccount> GoogleAccountManager::validAccount(std::string email) {
  const std::string normalized = ZelCore::normalizedEmail(email);
  const auto accounts = loadNow();
  const auto found = std::ranges::find_if(accounts, [&](const auto& a) { return sameAccount(a.email, normalized); });
  if (found == accounts.end()) throw GoogleAccountError(Case::accountNotFound);
  const GoogleAccount stored = *found;
  const auto dates = currentDates();
  // The margin keeps a token from running out while a request is on its way. Were it 60 seconds, a
  // token with 61 left would be returned and one with 60 left refreshed.
  if (stored.expiresAt.timeIntervalSince(dates()) > expiryMarginSeconds) co_return stored;

  logger_.notice("Google token expired for account {}", Platform::priv(email));
  if (!stored.authState) {
    logger_.error("Missing auth state for Google account {}", Platform::priv(email));
    throw GoogleAccountError(Case::authenticationFailed);
  }
  auto state = Platform::OAuthAuthState::restore(std::string(stored.authState->begin(), stored.authState->end()));
  if (stored.refreshToken.empty()) {
    logger_.error("Missing refresh token for Google account {}", Platform::priv(email));
    throw GoogleAccountError(Case::refreshTokenMissing);
  }
  const GoogleServiceSettings settings = GoogleServiceSettings::current();
  if (!settings.isConfigured()) throw GoogleAccountError(Case::configurationError);
  // The token in the account's own field takes the place of the one inside the saved state, so the
  // refresh uses the same token that was checked above.
  state.refreshToken = stored.refreshToken;

  logger_.info("Refreshing Google token for account {}", Platform::priv(email));
  const Platform::OAuthClient client(configuration(settings), http_, Platform::Dependency<Platform::ContinuousClockKey>{}(),
                                     dates);
  auto refreshing = client.freshTokens(std::move(state));
  const Platform::OAuthAuthState fresh = co_await std::move(refreshing);
  const auto& response = fresh.lastTokenResponse;
  if (!response || !response->accessToken || !response->accessTokenExpiry) throw GoogleAccountError(Case::tokenExpired);
  // Keeps the stored spelling of the address, and keeps the stored refresh token when the reply
  // has none, which is usual for a refresh.
  GoogleAccount refreshed{stored.email,
                          *response->accessToken,
                          response->refreshToken && !response->refreshToken->empty() ? *response->refreshToken
                                                                                    : stored.refreshToken,
                          *response->accessTokenExpiry,
                          serialized(fresh),
                          ""};
  // The account may have been removed while the request was waiting. Its tokens are then not
  // saved, and the caller gets accountNotFound and not a working account.
  if (!updateExistingNow(refreshed)) {
    logger_.notice("Skipping token persistence for removed Google account {}", Platform::priv(email));
    throw GoogleAccountError(Case::accountNotFound);
  }
  logger_.notice("Refreshed Google token for account {}", Platform::priv(email));
  co_return refreshed;
}

// Gives the saved state as it stands, with no expiry check and no refresh. An unknown account and
// one without a state both give an empty result.
Platform::Async<std::optional<Platform::OAuthAuthState>> GoogleAccountManager::restoreAuthState(std::string email) {
  return onActor([this, email = std::move(email)]() -> std::optional<Platform::OAuthAuthState> {
    const std::string normalized = ZelCore::normalizedEmail(email);
    const auto accounts = loadNow();
    const auto found = std::ranges::find_if(accounts, [&](const auto& a) { return sameAccount(a.email, normalized); });
    if (found == accounts.end() || !found->authState) return std::nullopt;
    return Platform::OAuthAuthState::restore(std::string(found->authState->begin(), found->authState->end()));
  });
}

// Each call makes a new manager, so a sign-in session or its counter does not carry over from one
// test to the next.
GoogleAccountManagerKey::Value GoogleAccountManagerKey::testValue() { return std::make_shared<GoogleAccountManager>(); }

}  // namespace Vorna
