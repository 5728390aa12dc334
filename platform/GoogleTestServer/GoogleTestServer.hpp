#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Base/Json.hpp"
#include "platform/GoogleTestServer/GoogleTestAccount.hpp"
#include "platform/GoogleTestServer/GoogleTestCaller.hpp"
#include "platform/GoogleTestServer/GoogleTestConsent.hpp"
#include "platform/GoogleTestServer/GoogleTestFault.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace Platform {

class GoogleTestCalendarService;
class GoogleTestPeopleService;

// A fake of Google's services on a loopback test server, for the tests, the benches and a run
// against `vorna-fake-google`. This part is the sign-in: the authorization endpoint
// ("/o/oauth2/v2/auth", which redirects at once as a consent screen would), the token endpoint
// ("/token": codes, refreshes, ID tokens, access tokens) and the bearer tokens it hands out, which
// caller() resolves for the Calendar and People answers mounted beside it (route()). Everything
// answers in Google's shapes and on the fake's own clock (Options::now), so a test moves time by
// moving that clock. Faults make a path answer its next requests with a status, a delay,
// malformed JSON or a wrong kind. Every request is recorded (requests()).
//
// The authorization endpoint checks the client, a loopback redirect, S256 with a challenge, a
// state and a scope; what fails answers a 400 (401 for an unknown client) page and no redirect.
// Codes are single-use, last 10 minutes and are bound to the client, the redirect and the
// challenge; the token endpoint checks the verifier and the secret (400 invalid_grant, 401
// invalid_client). A refresh token comes only with access_type=offline, and again for an account
// that has one only with prompt=consent. ID tokens are unsigned.
class GoogleTestServer {
 public:
  using Now = std::function<Date()>;
  using Handler = HttpTestServer::Handler;

  struct Options {
    std::string clientID = "vorna-fake-google";
    // Empty: the client has no secret and the token endpoint asks for none.
    std::string clientSecret;
    std::chrono::seconds accessTokenLifetime{3600};
    // The fake's clock (called on the server's threads); the system's when unset.
    Now now;
    // 0 lets the system pick.
    int port = 0;
  };

  // The paths of the sign-in endpoints below baseURL().
  static constexpr std::string_view authorizationPath = "/o/oauth2/v2/auth";
  static constexpr std::string_view tokenPath = "/token";

  GoogleTestServer();
  explicit GoogleTestServer(Options options);
  ~GoogleTestServer();
  GoogleTestServer(const GoogleTestServer&) = delete;
  GoogleTestServer& operator=(const GoogleTestServer&) = delete;

  // "http://127.0.0.1:<port>", without a closing "/".
  std::string baseURL() const;
  std::string authorizationEndpoint() const;
  std::string tokenEndpoint() const;
  const Options& options() const;
  // The fake's clock now.
  Date now() const;

  // Accounts. A later account with the same e-mail replaces the earlier one.
  void addAccount(GoogleTestAccount account);
  std::optional<GoogleTestAccount> account(std::string_view email) const;
  std::vector<GoogleTestAccount> accounts() const;
  void setConsent(GoogleTestConsent consent);

  // Token variations, each until changed.
  void setWithholdsRefreshTokens(bool withholds);    // no refresh token, whatever was asked
  void setRefreshGivesNewRefreshToken(bool gives);  // a refresh also answers a new refresh token
  void setOmitsIDToken(bool omits);
  void setOmitsEmailClaim(bool omits);
  // The token endpoint's reply to a finished sign-in of `email` for `scopes`, without the browser
  // (access token, "expires_in", a refresh token, "scope", the ID token): for tests that begin
  // signed in. Throws std::invalid_argument for an account the fake does not know.
  Json grantTokens(std::string_view email, const std::vector<std::string>& scopes);
  // Every access token handed out so far stops counting (caller() gives nothing for it).
  void expireAccessTokens();

  // Who sent a request, by its bearer token; nothing for a missing, unknown or expired token
  // (answer unauthorized() then).
  std::optional<GoogleTestCaller> caller(const RecordedRequest& request) const;

  // Google's error body: {"error":{"code","message","errors":[{"message","domain","reason"}],"status"}}.
  static TestResponse errorReply(int code, std::string_view message, std::string_view reason,
                                 std::string_view status);
  // The 401 of a bad or expired bearer token.
  static TestResponse unauthorized();

  // The next `count` requests to `path` (decoded, without the query) answer `fault` (only those of
  // its method when it names one); faults set for one path answer in the order they were set.
  void fault(std::string path, GoogleTestFault fault, int count = 1);
  // `handler` with the faults applied in front of it, for routes mounted on http() directly.
  Handler withFaults(Handler handler) const;
  // Mounts a route of another part of the fake, with the faults in front of it.
  void route(std::string method, std::string path, Handler handler);

  HttpTestServer& http();
  std::vector<RecordedRequest> requests() const;

  // The Calendar v3 part, below "/calendar/v3", and the People part, below "/v1": mounted with the
  // faults in front of them, answering for caller() and unauthorized() without one.
  GoogleTestCalendarService& calendar();
  GoogleTestPeopleService& people();

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::unique_ptr<GoogleTestCalendarService> calendar_;
  std::unique_ptr<GoogleTestPeopleService> people_;
  // Declared last, so it stops (and no handler runs) before the state goes.
  HttpTestServer http_;
};

}  // namespace Platform
