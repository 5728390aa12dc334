/*
 * Drives the account manager's sign-in, token refresh and removal against a fake Google server
 * owned by the fixture, and checks what ends up in the stored account list. The fixture names the
 * server in an environment variable and puts recording calendars in the process-wide dependencies,
 * so a test can compare the returned account, the stored list and the server's request log. Server
 * and test read the same `seconds` clock: storing a new value there ages the tokens on both sides.
 * The table of ID tokens needs no fixture and calls the parser directly.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <mutex>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleAccountTestSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Crypto/Base64.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/OAuth/OAuthError.hpp"

namespace Vorna {
namespace {

using Case = GoogleAccountError::Case;
using Kind = Platform::OAuthError::Kind;
using ::testing::ElementsAre;

// Has to equal the value the fixture's clock starts with, because the first test expects an expiry
// of exactly this plus 3600 without setting the clock.
constexpr double signInTime = 819'016'200.0;
const char* const ada = "ada@example.com";

// Local calendars that only remember the account addresses they were given.
class RecordingCalendars final : public AppleCalendarControl {
 public:
  RecordingCalendars() : AppleCalendarControl(false) {}
  using AppleCalendarControl::refreshOwnerAddresses;
  // The override is const, so the list and its mutex are mutable. Nothing is awaited while the
  // lock is held, so the coroutine cannot suspend with the mutex locked.
  Platform::Async<void> refreshOwnerAddresses(std::vector<std::string> accountEmails) const override {
    const std::lock_guard lock(mutex_);
    given_.push_back(std::move(accountEmails));
    co_return;
  }
  // Returns a copy made under the lock, so the caller can compare it while further calls are still
  // being recorded.
  std::vector<std::vector<std::string>> given() const {
    const std::lock_guard lock(mutex_);
    return given_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::vector<std::string>> given_;
};

// The whole fake service, named by VORNA_GOOGLE_SERVICE for the test, on the test's `date`.
class GoogleSignInTest : public GoogleAccountTesting::GoogleAccountTest {
 protected:
  GoogleSignInTest() {
    fake.addAccount({.email = ada, .sub = "1001", .grants = {}, .domainAccount = false});
    ::setenv("VORNA_GOOGLE_SERVICE", fake.baseURL().c_str(), 1);
    // Starts from the current defaults and replaces one entry, so the other dependencies keep
    // their values.
    auto values = Platform::DependencyValues::processDefault();
    values.set<AppleCalendarControlKey>(calendars);
    Platform::DependencyValues::setProcessDefault(values);
  }
  // The server goes away with the fixture, so the variable must not outlive it and point a later
  // test in this process at a closed address.
  ~GoogleSignInTest() override { ::unsetenv("VORNA_GOOGLE_SERVICE"); }

  // A missing item reads as an empty list here. Tests that must tell "never written" from "written
  // and now empty" call `item` with the key instead.
  std::vector<GoogleAccount> stored() {
    return GoogleAccount::decodeList(item(GoogleAccountManager::fakeAccountsKey).value_or("[]"));
  }
  std::size_t requestsTo(std::string_view path) {
    const auto requests = fake.requests();
    return static_cast<std::size_t>(std::ranges::count_if(requests, [&](const auto& r) { return r.path == path; }));
  }
  // Asks the server object itself who the bearer token belongs to, so a token counts as working
  // only if this server recognises it.
  bool tokenWorks(const std::string& token) {
    Platform::RecordedRequest call;
    call.headers.set("Authorization", "Bearer " + token);
    return fake.caller(call).has_value();
  }

  // The lambda copies the pointer, not the number, so the server sees each new time a test stores.
  // The lifetime of 3600 seconds is the figure the expiry checks below are worked out from. Port 0
  // lets the system pick a free port, which is why the address is read back through `baseURL()`.
  Platform::GoogleTestServer fake{Platform::GoogleTestServer::Options{
      .clientID = "vorna-fake-google", .clientSecret = {}, .accessTokenLifetime = std::chrono::seconds(3600),
      .now = [seconds = seconds] { return Platform::Date(seconds->load()); }, .port = 0}};
  std::shared_ptr<RecordingCalendars> calendars = std::make_shared<RecordingCalendars>();
};

// Joins a fixed header, the encoded payload and an empty signature. The closing dot matters:
// without it the token would have two parts, which the table below expects to be rejected.
std::string idToken(const std::string& payload) {
  return "eyJhbGciOiJub25lIn0." +
         Platform::Base64::encodeURL(std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size())) +
         ".";
}

TEST(GoogleIDToken, TheEmailComesFromAThreePartTokensObjectPayload) {
  struct Row {
    const char* name;
    std::string token;
    std::optional<std::string> email;
  };
  const Row rows[] = {
      {"plain", idToken(R"({"email":"ada@example.com","sub":"1"})"), "ada@example.com"},
      // "\?\?>>~~" encodes with "-" and "_".
      {"URL alphabet", idToken("{\"email\":\"\?\?>>~~\"}"), "\?\?>>~~"},
      {"padded to a multiple of four", "h.eyJlbWFpbCI6ImFiQGMifQ.s", "ab@c"},
      {"a multiple of four as it is", "h.eyJlbWFpbCI6ImFAYiJ9.s", "a@b"},
      {"padding given", "h.eyJlbWFpbCI6ImFiQGMifQ==.s", "ab@c"},
      {"two parts", "h.eyJlbWFpbCI6ImFAYiJ9", std::nullopt},
      {"four parts", "h.eyJlbWFpbCI6ImFAYiJ9.s.t", std::nullopt},
      {"not base64url", "h.eyJ+bWFp.s", std::nullopt},
      {"an array", idToken(R"(["ada@example.com"])"), std::nullopt},
      {"no email", idToken(R"({"sub":"1"})"), std::nullopt},
      {"a number", idToken(R"({"email":5})"), std::nullopt},
      {"not JSON", idToken("email"), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GoogleAccountManager::emailFromIDToken(row.token), row.email);
  }
}

TEST_F(GoogleSignInTest, ASignInStoresTheAccountWithItsTokensAndBringsTheWindowBack) {
  const GoogleAccount account = run(manager->authenticateNewAccount());

  EXPECT_EQ(account.email, ada);
  EXPECT_TRUE(tokenWorks(account.accessToken));
  EXPECT_FALSE(account.refreshToken.empty());
  // The expiry is the clock's time at sign-in plus the server's lifetime, here 819016200 + 3600 =
  // 819019800.
  EXPECT_EQ(account.expiresAt, Platform::Date(signInTime + 3600));
  EXPECT_EQ(account.label, "");
  ASSERT_TRUE(account.authState.has_value());
  // The refresh token is kept twice, in the record and inside the serialized OAuth state, and the
  // two have to agree after a sign-in.
  const auto state = Platform::OAuthAuthState::restore(std::string(account.authState->begin(), account.authState->end()));
  EXPECT_EQ(state.refreshToken, account.refreshToken);
  EXPECT_EQ(stored(), std::vector{account});
  EXPECT_EQ(item(), std::nullopt);  // the real list is not touched by a fake run
  EXPECT_EQ(raised->load(), 1);
  EXPECT_FALSE(run(manager->isSigningIn()));

  const auto requests = fake.requests();
  // The authorization request is the first thing the server sees; the token exchange follows it.
  const auto& authorization = requests.at(0);
  EXPECT_EQ(authorization.queryItem("scope"),
            "https://www.googleapis.com/auth/calendar https://www.googleapis.com/auth/userinfo.email "
            "https://www.googleapis.com/auth/contacts.readonly https://www.googleapis.com/auth/contacts.other.readonly "
            "https://www.googleapis.com/auth/directory.readonly");
  // Google hands out a refresh token only for offline access, and the forced consent makes it
  // issue one again for a user who has already agreed.
  EXPECT_EQ(authorization.queryItem("access_type"), "offline");
  EXPECT_EQ(authorization.queryItem("prompt"), "consent");
}

TEST_F(GoogleSignInTest, WithoutANewRefreshTokenTheStoredOneIsReusedOrNoneIsKept) {
  const GoogleAccount first = run(manager->authenticateNewAccount());
  // From here on the server's answers carry an access token but no refresh token.
  fake.setWithholdsRefreshTokens(true);

  SCOPED_TRACE("signing in again keeps the stored refresh token and replaces the record");
  const GoogleAccount again = run(manager->authenticateNewAccount());
  // The missing token is filled in from the record already stored for the same address.
  EXPECT_EQ(again.refreshToken, first.refreshToken);
  EXPECT_NE(again.accessToken, first.accessToken);
  EXPECT_EQ(stored(), std::vector{again});
  // The state refreshes with the reused token too.
  const auto state = Platform::OAuthAuthState::restore(std::string(again.authState->begin(), again.authState->end()));
  EXPECT_EQ(state.refreshToken, first.refreshToken);

  SCOPED_TRACE("reconnecting after a removal without purge keeps no refresh token");
  run(manager->removeAccount(ada, false));
  const GoogleAccount reconnected = run(manager->authenticateNewAccount());
  // The removal took the record away, so there is nothing to reuse. The sign-in still succeeds and
  // stores an empty refresh token.
  EXPECT_EQ(reconnected.refreshToken, "");
  EXPECT_EQ(stored(), std::vector{reconnected});

  // Each stored sign-in and the removal told the local calendars whose invitations are the user's.
  using Emails = std::vector<std::string>;
  // Each call passes the whole list of addresses, not a change to it: sign-in, second sign-in,
  // removal, reconnection. The second entry holds one address because the record was replaced, not
  // added.
  EXPECT_THAT(calendars->given(), ElementsAre(Emails{ada}, Emails{ada}, Emails{}, Emails{ada}));
}

TEST_F(GoogleSignInTest, ASignInThatDoesNotCompleteStoresNothing) {
  struct Row {
    const char* name;
    // Exactly one of the two expectations below is set per row, and it also decides which
    // exception type the loop catches.
    std::function<void(Platform::GoogleTestServer&)> prepare;
    std::optional<Kind> oauth;
    std::optional<Case> account;
  };
  const Row rows[] = {
      {"denied", [](auto& f) { f.setConsent({.email = {}, .deny = true, .state = {}, .delay = {}}); }, Kind::accessDenied,
       std::nullopt},
      {"no ID token", [](auto& f) { f.setOmitsIDToken(true); }, std::nullopt, Case::authenticationFailed},
      {"no e-mail in the ID token", [](auto& f) { f.setOmitsEmailClaim(true); }, std::nullopt,
       Case::authenticationFailed},
      {"token service failing", [](auto& f) { f.fault("/token", Platform::GoogleTestFault::withStatus(500)); },
       Kind::tokenEndpointFailed, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Consent and both omissions are put back before each row, so rows do not build on each other.
    // The fault on /token is not reset here, and its row is the last.
    fake.setConsent({});
    fake.setOmitsIDToken(false);
    fake.setOmitsEmailClaim(false);
    row.prepare(fake);
    if (row.oauth) {
      EXPECT_EQ(failure<Platform::OAuthError>(manager->authenticateNewAccount())->kind(), *row.oauth);
    } else {
      EXPECT_EQ(failure<GoogleAccountError>(manager->authenticateNewAccount())->errorCase(), *row.account);
    }
    // Checks the raw item, because `stored()` would give the same empty list for an item that had
    // been written as "[]".
    EXPECT_EQ(item(GoogleAccountManager::fakeAccountsKey), std::nullopt);
    EXPECT_FALSE(run(manager->isSigningIn()));
  }

  SCOPED_TRACE("cancelled");
  // The two-second delay keeps the sign-in waiting for consent long enough for the cancellation to
  // arrive in the middle of it.
  fake.setConsent({.email = {}, .deny = false, .state = {}, .delay = std::chrono::milliseconds(2000)});
  // Spawned rather than run, so the test keeps control and can cancel once the manager reports a
  // sign-in in progress.
  auto signingIn = Platform::spawn(loop.executor(), manager->authenticateNewAccount());
  while (!run(manager->isSigningIn())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  run(manager->cancelSignIn());
  EXPECT_EQ(failure<Platform::OAuthError>(signingIn.value())->kind(), Kind::cancelled);
  EXPECT_EQ(item(GoogleAccountManager::fakeAccountsKey), std::nullopt);
}

TEST_F(GoogleSignInTest, WithoutSettingsOrAWindowNothingOpens) {
  ::unsetenv("VORNA_GOOGLE_SERVICE");  // and no client id in the settings
  // Both the settings and the window are missing now, and the configuration error is the one
  // reported, so the settings are checked first. Below, with the settings back, the missing window
  // alone gives the other error.
  hasWindow->store(false);
  EXPECT_EQ(failure<GoogleAccountError>(manager->authenticateNewAccount())->errorCase(), Case::configurationError);
  EXPECT_EQ(fake.requests().size(), 0U);

  ::setenv("VORNA_GOOGLE_SERVICE", fake.baseURL().c_str(), 1);
  EXPECT_EQ(failure<GoogleAccountError>(manager->authenticateNewAccount())->errorCase(), Case::authenticationFailed);
  EXPECT_EQ(fake.requests().size(), 0U);
  EXPECT_EQ(raised->load(), 0);
}

TEST_F(GoogleSignInTest, ATokenIsRefreshedOnceItExpiresWithinAMinute) {
  const GoogleAccount signedIn = run(manager->authenticateNewAccount());

  // With 61 seconds left the stored account comes back unchanged. With 60 left, below, it is
  // refreshed, so the limit itself already counts as too close.
  seconds->store(signInTime + 3600 - 61);
  EXPECT_EQ(run(manager->getValidAccount(ada)), signedIn);
  EXPECT_EQ(requestsTo("/token"), 1U);  // the sign-in's exchange alone

  seconds->store(signInTime + 3600 - 60);
  // Spaces and capitals in the address do not matter for finding the stored account.
  const GoogleAccount refreshed = run(manager->getValidAccount("  Ada@Example.com "));
  EXPECT_EQ(requestsTo("/token"), 2U);
  EXPECT_NE(refreshed.accessToken, signedIn.accessToken);
  EXPECT_TRUE(tokenWorks(refreshed.accessToken));
  // The new lifetime counts from the refresh, not from the old expiry: 3540 + 3600 = 7140 seconds
  // after the sign-in.
  EXPECT_EQ(refreshed.expiresAt, Platform::Date(signInTime + 3600 - 60 + 3600));
  EXPECT_EQ(refreshed.refreshToken, signedIn.refreshToken);
  EXPECT_EQ(stored(), std::vector{refreshed});

  SCOPED_TRACE("a refresh that brings a new refresh token stores it");
  fake.setRefreshGivesNewRefreshToken(true);
  // 10800 seconds after the sign-in lies past the 7140 of the last refresh, so another one is due.
  seconds->store(signInTime + 3 * 3600);
  const GoogleAccount renewed = run(manager->getValidAccount(ada));
  EXPECT_NE(renewed.refreshToken, signedIn.refreshToken);
  EXPECT_EQ(stored(), std::vector{renewed});
  const auto state = Platform::OAuthAuthState::restore(std::string(renewed.authState->begin(), renewed.authState->end()));
  EXPECT_EQ(state.refreshToken, renewed.refreshToken);
}

TEST_F(GoogleSignInTest, AnAccountThatCannotBeRefreshedFailsOnlyOnceItHasExpired) {
  const GoogleAccount signedIn = run(manager->authenticateNewAccount());
  struct Row {
    const char* name;
    std::function<GoogleAccount(GoogleAccount)> change;
    std::optional<Case> account;
    std::optional<Kind> oauth;
  };
  // The last row changes only the record's refresh token and leaves the good one inside the stored
  // state. The expected refusal therefore shows that the refresh sends the record's token.
  const Row rows[] = {
      {"no stored state", [](GoogleAccount a) { a.authState.reset(); return a; }, Case::authenticationFailed, std::nullopt},
      {"no refresh token", [](GoogleAccount a) { a.refreshToken = ""; return a; }, Case::refreshTokenMissing,
       std::nullopt},
      {"a refresh token Google refuses", [](GoogleAccount a) { a.refreshToken = "revoked"; return a; }, std::nullopt,
       Kind::invalidGrant},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const GoogleAccount changed = row.change(signedIn);
    // Replaces the stored record with a copy changed from the original sign-in, so no row inherits
    // the damage of the one before.
    run(manager->upsertAccount(changed));
    seconds->store(signInTime);
    // The clock is back at the sign-in, 3600 seconds before expiry, so no refresh is tried and the
    // damaged record is returned as it is.
    EXPECT_EQ(run(manager->getValidAccount(ada)), changed);
    seconds->store(signInTime + 3600);
    if (row.account) {
      EXPECT_EQ(failure<GoogleAccountError>(manager->getValidAccount(ada))->errorCase(), *row.account);
    } else {
      EXPECT_EQ(failure<Platform::OAuthError>(manager->getValidAccount(ada))->kind(), *row.oauth);
    }
    // A failed refresh leaves the record in place, so the account stays listed.
    EXPECT_EQ(stored(), std::vector{changed});
  }
  EXPECT_EQ(failure<GoogleAccountError>(manager->getValidAccount("bob@example.com"))->errorCase(), Case::accountNotFound);
}

TEST_F(GoogleSignInTest, AnAccountRemovedWhileItsTokenIsRefreshedStaysRemoved) {
  run(manager->authenticateNewAccount());
  seconds->store(signInTime + 3600);
  // Holds the token answer back for 300 milliseconds, which leaves time to remove the account
  // while the refresh is waiting.
  fake.fault("/token", Platform::GoogleTestFault::delayedBy(std::chrono::milliseconds(300)));
  auto refreshing = Platform::spawn(loop.executor(), manager->getValidAccount(ada));
  // The sign-in's exchange was the first request, so the second is the refresh. The loop has to be
  // run by hand here, or the spawned refresh would not get as far as sending it.
  while (requestsTo("/token") < 2) {
    loop.runUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  run(manager->removeAccount(ada, false));
  // When the late answer arrives the account is no longer stored, and the refresh must fail
  // instead of writing the record back.
  EXPECT_EQ(failure<GoogleAccountError>(refreshing.value())->errorCase(), Case::accountNotFound);
  EXPECT_EQ(item(GoogleAccountManager::fakeAccountsKey), "[]");
}

}  // namespace
}  // namespace Vorna
