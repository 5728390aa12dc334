/*
 * Tests the fake Google server's sign-in over HTTP: consent redirect, code exchange, refresh,
 * token expiry and injected faults. A sign-in goes through authorize, which follows the redirect
 * to a callback route on the fake and returns its query; the code found there goes through
 * exchange into token. Each test gets a fresh server, account and clock from the fixture. Within a
 * test, that state carries over from one sign-in to the next, so the order of steps often matters.
 * Time moves when the test changes the clock, except for delays, which are measured in real time.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>

#include "platform/Base/Json.hpp"
#include "platform/Crypto/Base64.hpp"
#include "platform/Crypto/Sha256.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpURL.hpp"
#include "platform/HttpTestServer/AwaitBlocking.hpp"
#include "platform/Log/Logger.hpp"

namespace Platform {
namespace {

using namespace std::chrono_literals;
using Testing::awaitBlocking;
using ::testing::ElementsAre;

// PKCE asks for a verifier of 43 to 128 characters, and this one has 50.
constexpr std::string_view verifier = "a-verifier-of-at-least-forty-three-characters-long";
const std::string calendarScope = "https://www.googleapis.com/auth/calendar";
const std::string emailScope = "https://www.googleapis.com/auth/userinfo.email";

// The S256 challenge of PKCE. It is sent with the authorization request, and the verifier follows
// with the code, so the server can hash it and compare.
std::string challengeOf(std::string_view text) { return Base64::encodeURL(Sha256::hash(text)); }

std::string value(const std::multimap<std::string, std::string>& items, const std::string& name) {
  const auto found = items.find(name);
  // The marker lets a test tell a parameter that is absent from one that is present but empty.
  return found == items.end() ? "<none>" : found->second;
}

// An ID token is three base64url parts joined by dots, and the claims are the middle one. For
// "ab.cd.ef" the dots are at 2 and 5, so substr(3, 2) takes "cd". The signature part is not read.
Json claimsOf(const std::string& idToken) {
  const auto first = idToken.find('.');
  const auto second = idToken.find('.', first + 1);
  const auto bytes = Base64::decodeURL(idToken.substr(first + 1, second - first - 1)).value();
  return parseJson(std::string(bytes.begin(), bytes.end()));
}

// The fake on a clock the test moves, with one account and a "/callback" route of its own as the
// loopback redirect, so the client follows the redirect back to the fake and the test reads it.
class GoogleTestServerTest : public ::testing::Test {
 protected:
  // Declared before the server, whose now callback reads it, so it is built first and destroyed
  // last. It is atomic because the server may read it on another thread while the test moves it.
  std::atomic<double> clock{800'000'000};
  GoogleTestServer fake{GoogleTestServer::Options{.clientID = "client-1",
                                                  .clientSecret = "secret-1",
                                                  .accessTokenLifetime = 3600s,
                                                  .now = [this] { return Date(clock.load()); },
                                                  .port = 0}};
  HttpClient client;

  void SetUp() override {
    fake.addAccount({.email = "ada@example.com", .sub = "1001", .grants = {}, .domainAccount = true});
    // The text is what authorize looks for to know that the redirect was really followed.
    fake.http().route("GET", "/callback", TestResponse::text("back"));
  }

  // Built on each call from the base URL, because port 0 lets the system choose the port.
  std::string redirectURI() const { return fake.baseURL() + "/callback"; }

  // A complete, valid request for both scopes, offline. Tests take this list and change, drop or
  // append single items, so a different outcome can be put down to that item.
  std::vector<HttpURL::QueryItem> authorizationItems() const {
    return {{"client_id", "client-1"},        {"redirect_uri", redirectURI()},
            {"response_type", "code"},        {"scope", calendarScope + " " + emailScope},
            {"state", "state-1"},             {"code_challenge", challengeOf(verifier)},
            {"code_challenge_method", "S256"}, {"access_type", "offline"}};
  }

  HttpResponse get(std::string url) { return awaitBlocking(client.send(HttpRequest::get(std::move(url)))); }

  // The query the consent screen redirected with; nothing when it redirected nowhere.
  std::optional<std::multimap<std::string, std::string>> authorize(std::vector<HttpURL::QueryItem> items) {
    // Cleared so that the last recorded request can only come from this sign-in.
    fake.http().clearRequests();
    const HttpResponse response = get(HttpURL::withQuery(fake.authorizationEndpoint(), items));
    // An error page from the endpoint lacks the callback's status and text and gives nothing.
    // After a followed redirect the callback is the last request, so its query holds what the
    // consent screen sent.
    if (response.status != 200 || response.body != "back") return std::nullopt;
    return fake.http().lastRequest()->query;
  }

  // Runs a whole new sign-in on each call under the consent and account settings then in force.
  // value() throws if there was no redirect.
  std::string code() { return value(authorize(authorizationItems()).value(), "code"); }

  HttpResponse token(std::vector<std::pair<std::string, std::string>> fields) {
    return awaitBlocking(client.send(HttpRequest::form(fake.tokenEndpoint(), fields)));
  }

  // The redirect URI must repeat the one from the authorization request, and the verifier must be
  // the one whose hash was sent there, or the code is refused.
  std::vector<std::pair<std::string, std::string>> exchange(const std::string& code) const {
    return {{"grant_type", "authorization_code"}, {"code", code},
            {"client_id", "client-1"},            {"client_secret", "secret-1"},
            {"redirect_uri", redirectURI()},      {"code_verifier", std::string(verifier)}};
  }

  static std::vector<std::pair<std::string, std::string>> refresh(const std::string& refreshToken) {
    return {{"grant_type", "refresh_token"},
            {"refresh_token", refreshToken},
            {"client_id", "client-1"},
            {"client_secret", "secret-1"}};
  }

  // Asks the server object directly, without HTTP, whom a token belongs to. The result is empty
  // for a token that is unknown or has expired.
  std::optional<GoogleTestCaller> callerOf(const std::string& accessToken) {
    RecordedRequest request;
    request.headers.set("Authorization", "Bearer " + accessToken);
    return fake.caller(request);
  }
};

TEST_F(GoogleTestServerTest, AConsentedSignInGivesTokensForTheAccount) {
  const auto redirect = authorize(authorizationItems()).value();
  EXPECT_EQ(value(redirect, "state"), "state-1");
  EXPECT_EQ(value(redirect, "scope"), calendarScope + " " + emailScope);

  const HttpResponse response = token(exchange(value(redirect, "code")));
  ASSERT_EQ(response.status, 200) << response.body;
  const Json reply = response.json();
  EXPECT_EQ(reply["token_type"], "Bearer");
  EXPECT_EQ(reply["expires_in"], 3600);
  EXPECT_EQ(reply["scope"], calendarScope + " " + emailScope);
  EXPECT_TRUE(reply.contains("refresh_token"));
  const Json claims = claimsOf(reply["id_token"].get<std::string>());
  EXPECT_EQ(claims["email"], "ada@example.com");
  EXPECT_EQ(claims["email_verified"], true);
  EXPECT_EQ(claims["sub"], "1001");
  EXPECT_EQ(claims["aud"], "client-1");
  EXPECT_EQ(claims["iss"], "https://accounts.google.com");
  // Date counts seconds from the start of 2001 and token claims count from 1970, which is
  // 978,307,200 seconds earlier. The clock's 800,000,000 thus becomes 1,778,307,200, and exp lies
  // 3,600 later.
  EXPECT_EQ(claims["iat"], 800'000'000 + 978'307'200);
  EXPECT_EQ(claims["exp"], claims["iat"].get<std::int64_t>() + 3600);

  const auto caller = callerOf(reply["access_token"].get<std::string>()).value();
  EXPECT_EQ(caller.email, "ada@example.com");
  EXPECT_THAT(caller.scopes, ElementsAre(calendarScope, emailScope));
  EXPECT_TRUE(caller.domainAccount);
}

TEST_F(GoogleTestServerTest, TheAuthorizationEndpointRedirectsNowhereOnABadRequest) {
  struct Row {
    const char* name;
    const char* parameter;
    const char* replacement;  // nullptr drops the parameter
    int status;
  };
  // Each row spoils one parameter of an otherwise valid request. The https row keeps a loopback
  // host, so it is the scheme that gets it refused.
  const Row rows[] = {
      {"unknown client", "client_id", "client-2", 401},
      {"remote redirect", "redirect_uri", "http://example.com/callback", 400},
      {"https redirect", "redirect_uri", "https://127.0.0.1/callback", 400},
      {"plain challenge", "code_challenge_method", "plain", 400},
      {"no challenge", "code_challenge", nullptr, 400},
      {"short challenge", "code_challenge", "abc", 400},
      {"no state", "state", nullptr, 400},
      {"no scope", "scope", nullptr, 400},
      {"token response", "response_type", "token", 400},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<HttpURL::QueryItem> items;
    // Copied by value so that the item can be altered; a null replacement skips it, which leaves
    // the parameter out of the query.
    for (auto item : authorizationItems()) {
      if (item.first == row.parameter) {
        if (row.replacement == nullptr) continue;
        item.second = row.replacement;
      }
      items.push_back(item);
    }
    fake.http().clearRequests();
    EXPECT_EQ(get(HttpURL::withQuery(fake.authorizationEndpoint(), items)).status, row.status);
    // The status alone would not show where the browser was sent. With the record just cleared, a
    // count of zero proves that the callback was not reached.
    EXPECT_EQ(fake.http().requestCount("/callback"), 0U);
  }
}

TEST_F(GoogleTestServerTest, ACodeIsRefusedUnlessEverythingItIsBoundToMatches) {
  struct Row {
    const char* name;
    std::function<void(std::vector<std::pair<std::string, std::string>>&)> change;
    double wait;
    int status;
    const char* error;
  };
  // Returns a change that overwrites one form field. It captures name and value by copy because it
  // runs later, when set has already returned.
  const auto set = [](const char* name, std::string to) {
    return [name, to](std::vector<std::pair<std::string, std::string>>& fields) {
      for (auto& field : fields) {
        if (field.first == name) field.second = to;
      }
    };
  };
  // The wrong verifier has 51 characters, a valid length, so it is refused for not matching the
  // challenge. The last row changes no field and just lets time pass.
  const Row rows[] = {
      {"wrong verifier", set("code_verifier", "another-verifier-of-at-least-forty-three-characters"), 0, 400,
       "invalid_grant"},
      {"other redirect", set("redirect_uri", "http://127.0.0.1:1/callback"), 0, 400, "redirect_uri_mismatch"},
      {"wrong secret", set("client_secret", "guess"), 0, 401, "invalid_client"},
      {"other client", set("client_id", "client-2"), 0, 401, "invalid_client"},
      {"unknown code", set("code", "4/0nothing"), 0, 400, "invalid_grant"},
      {"ten minutes later", {}, 600, 400, "invalid_grant"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row gets its own code, so an earlier refusal cannot affect it.
    auto fields = exchange(code());
    // The last row's function is empty, and calling an empty std::function throws.
    if (row.change) row.change(fields);
    // The clock moves after the code was issued. At 600 seconds the code is refused, while the 599
    // seconds further down are still accepted, so the limit itself is already too late.
    clock = clock + row.wait;
    const HttpResponse response = token(fields);
    EXPECT_EQ(response.status, row.status);
    EXPECT_EQ(parseJson(response.body)["error"], row.error);
  }

  SCOPED_TRACE("used twice");
  const auto fields = exchange(code());
  clock = clock + 599;
  EXPECT_EQ(token(fields).status, 200);
  // The same fields succeeded a moment ago, so this refusal shows that a code can be redeemed
  // once.
  EXPECT_EQ(token(fields).status, 400);
}

TEST_F(GoogleTestServerTest, RefreshTokensComeOnlyOfflineAndAgainOnlyWithConsent) {
  struct Row {
    const char* name;
    std::vector<HttpURL::QueryItem> extra;
    bool withheld;
    bool expectsRefreshToken;
  };
  // The rows share one account and must run in this order. The first sign-in uses up the automatic
  // refresh token, so the second gets none and the third has to ask for consent. The last row also
  // asks for consent, which shows that withholding wins.
  const Row rows[] = {
      {"first offline sign-in", {}, false, true},
      {"offline again", {}, false, false},
      {"offline again with consent", {{"prompt", "consent"}}, false, true},
      {"withheld", {{"prompt", "consent"}}, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fake.setWithholdsRefreshTokens(row.withheld);
    auto items = authorizationItems();
    items.insert(items.end(), row.extra.begin(), row.extra.end());
    const Json reply = token(exchange(value(authorize(items).value(), "code"))).json();
    EXPECT_EQ(reply.contains("refresh_token"), row.expectsRefreshToken);
  }

  SCOPED_TRACE("online");
  // A new account has had no refresh token yet, so the missing one below is due to the missing
  // access_type and not to an earlier sign-in.
  fake.addAccount({.email = "bo@example.com", .sub = {}, .grants = {}, .domainAccount = false});
  fake.setConsent({.email = "bo@example.com"});
  auto online = authorizationItems();
  std::erase_if(online, [](const auto& item) { return item.first == "access_type"; });
  // The last row left withholding on, which would have hidden the refresh token for the wrong
  // reason.
  fake.setWithholdsRefreshTokens(false);
  EXPECT_FALSE(token(exchange(value(authorize(online).value(), "code"))).json().contains("refresh_token"));
}

TEST_F(GoogleTestServerTest, ARefreshGivesANewAccessTokenAndANewRefreshTokenOnlyWhenSwitchedOn) {
  const Json first = token(exchange(code())).json();
  const std::string refreshToken = first["refresh_token"].get<std::string>();

  const Json renewed = token(refresh(refreshToken)).json();
  EXPECT_NE(renewed["access_token"], first["access_token"]);
  EXPECT_FALSE(renewed.contains("refresh_token"));
  // The refresh request names no scope, and the new token keeps those of the first.
  EXPECT_EQ(renewed["scope"], first["scope"]);
  EXPECT_TRUE(callerOf(renewed["access_token"].get<std::string>()).has_value());

  fake.setRefreshGivesNewRefreshToken(true);
  // The same refresh token works a second time, so a refresh does not use it up.
  EXPECT_TRUE(token(refresh(refreshToken)).json().contains("refresh_token"));
  EXPECT_EQ(parseJson(token(refresh("1//0unknown")).body)["error"], "invalid_grant");
}

TEST_F(GoogleTestServerTest, AnAccessTokenCountsUntilItsLifetimeEndsOrTheTestEndsIt) {
  const std::string accessToken = token(exchange(code())).json()["access_token"].get<std::string>();
  // With a lifetime of 3,600 seconds the token still counts at 3,599 and no longer at 3,600.
  clock = clock + 3599;
  EXPECT_TRUE(callerOf(accessToken).has_value());
  clock = clock + 1;
  EXPECT_FALSE(callerOf(accessToken).has_value());

  const std::string next = token(exchange(code())).json()["access_token"].get<std::string>();
  // Ends the token while the clock stands still, so age plays no part in this case.
  fake.expireAccessTokens();
  EXPECT_FALSE(callerOf(next).has_value());
  EXPECT_FALSE(callerOf("ya29.made-up").has_value());
  // A request without an Authorization header has no caller either.
  EXPECT_FALSE(fake.caller(RecordedRequest{}).has_value());

  const TestResponse reply = GoogleTestServer::unauthorized();
  EXPECT_EQ(reply.status, 401);
  EXPECT_EQ(parseJson(reply.body)["error"]["status"], "UNAUTHENTICATED");
}

TEST_F(GoogleTestServerTest, TheConsentScreenDeniesNarrowsAndTampersAsTold) {
  // A denial still redirects, unlike a malformed request. The callback gets the error and the
  // state but no code.
  fake.setConsent({.email = {}, .deny = true, .state = GoogleTestConsent::State::kept, .delay = {}});
  auto denied = authorize(authorizationItems()).value();
  EXPECT_EQ(value(denied, "error"), "access_denied");
  EXPECT_EQ(value(denied, "state"), "state-1");
  EXPECT_EQ(value(denied, "code"), "<none>");

  fake.setConsent({.email = {}, .deny = false, .state = GoogleTestConsent::State::altered, .delay = {}});
  EXPECT_NE(value(authorize(authorizationItems()).value(), "state"), "state-1");
  fake.setConsent({.email = {}, .deny = false, .state = GoogleTestConsent::State::dropped, .delay = {}});
  EXPECT_EQ(value(authorize(authorizationItems()).value(), "state"), "<none>");

  fake.setConsent({.email = {}, .deny = false, .state = GoogleTestConsent::State::kept, .delay = 30ms});
  // Measured on the steady clock because the delay is a real wait and the fixture's clock stands
  // still.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(value(authorize(authorizationItems()).value(), "state"), "state-1");
  EXPECT_GE(std::chrono::steady_clock::now() - started, 30ms);

  fake.setConsent({});
  // Adding the same address again changes what the account grants. Both scopes are requested but
  // just the email scope is granted, and the redirect and the token reply must both say so.
  fake.addAccount({.email = "ada@example.com", .sub = "1001", .grants = {{emailScope}}, .domainAccount = true});
  const auto narrowed = authorize(authorizationItems()).value();
  EXPECT_EQ(value(narrowed, "scope"), emailScope);
  EXPECT_EQ(token(exchange(value(narrowed, "code"))).json()["scope"], emailScope);

  // This switch stays on, so the claim has to be checked before the next one removes the whole ID
  // token.
  fake.setOmitsEmailClaim(true);
  EXPECT_FALSE(claimsOf(token(exchange(code())).json()["id_token"].get<std::string>()).contains("email"));
  fake.setOmitsIDToken(true);
  EXPECT_FALSE(token(exchange(code())).json().contains("id_token"));
}

TEST_F(GoogleTestServerTest, AFaultAnswersItsPathsNextRequestsThenTheRealReplyReturns) {
  fake.route("GET", "/calendar/v3/colors", [](const RecordedRequest&) {
    return TestResponse::json(R"({"kind":"calendar#colors"})");
  });
  const std::string url = fake.baseURL() + "/calendar/v3/colors";
  // Faults on one path queue up and are used in the order they were set: two replies of 429, then
  // one each of broken JSON, a wrong kind and a delay. The sixth request finds the queue empty.
  fake.fault("/calendar/v3/colors", GoogleTestFault::withStatus(429), 2);
  fake.fault("/calendar/v3/colors", GoogleTestFault::malformedJson());
  fake.fault("/calendar/v3/colors", GoogleTestFault::wrongKind());
  fake.fault("/calendar/v3/colors", GoogleTestFault::delayedBy(20ms));

  for (int i = 0; i < 2; ++i) {
    const HttpResponse limited = get(url);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(parseJson(limited.body)["error"]["errors"][0]["reason"], "rateLimitExceeded");
  }
  EXPECT_THROW((void)get(url).json(), HttpError);
  EXPECT_EQ(get(url).json()["kind"], "vorna#unexpected");
  const auto started = std::chrono::steady_clock::now();
  // A delay fault holds the reply back but leaves its content as the route gave it.
  EXPECT_EQ(get(url).json()["kind"], "calendar#colors");
  EXPECT_GE(std::chrono::steady_clock::now() - started, 20ms);
  EXPECT_EQ(get(url).json()["kind"], "calendar#colors");
  // Requests answered by a fault are recorded too: 2 + 1 + 1 + 1 faulted and 1 plain make 6.
  EXPECT_EQ(fake.http().requestCount("/calendar/v3/colors"), 6U);

  fake.fault(std::string(GoogleTestServer::tokenPath), GoogleTestFault::withStatus(503));
  // The fault is tied to the token path, so the sign-in inside code() goes through and just the
  // exchange fails.
  EXPECT_EQ(token(exchange(code())).status, 503);

  // A fault for one method is passed by the path's other requests, which meet the next one set.
  fake.fault(std::string(GoogleTestServer::tokenPath), GoogleTestFault::withStatus(500).forMethod("GET"));
  fake.fault(std::string(GoogleTestServer::tokenPath), GoogleTestFault::withStatus(502).forMethod("POST"));
  // The POST passes over the GET fault queued ahead of it and meets the 502. The next POST
  // succeeds although the GET fault has not been used.
  EXPECT_EQ(token(exchange(code())).status, 502);
  EXPECT_EQ(token(exchange(code())).status, 200);
}

}  // namespace
}  // namespace Platform
