/*
 * The tests drive OAuthClient through whole sign-ins and refreshes against a fake token service on
 * this machine. authorize hands a page to an opener; fetching that page leads through the fake
 * back to the session's own listener, and the code found there is exchanged for tokens. Two times
 * are kept apart: `now` dates the tokens for both client and fake, while the test clock drives
 * only the sign-in's time limit. Outcomes are awaited with finish, or with oauthError where a
 * failure is expected.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "platform/Base/URLComponents.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Crypto/Base64.hpp"
#include "platform/Crypto/Sha256.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpURL.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/OAuth/OAuthClient.hpp"
#include "platform/OAuth/SelfFetchingOpener.hpp"
#include "platform/OAuth/SignInPage.hpp"
#include "platform/Tests/OAuth/OAuthTestSupport.hpp"

namespace Platform {
namespace {

using namespace std::chrono_literals;
using Kind = OAuthError::Kind;
using Testing::finish;
using Testing::oauthError;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string calendarScope = "https://www.googleapis.com/auth/calendar";
const std::string emailScope = "https://www.googleapis.com/auth/userinfo.email";
constexpr double start = 800'000'000;

std::string queryValue(const std::string& url, std::string_view name) {
  // Copied into a local because the parsed address is a temporary that is gone after this
  // statement; looping over its items directly could read freed memory.
  const auto items = URLComponents::parse(url)->queryItems().value();
  for (const auto& item : items) {
    if (item.name == name) return item.value.value_or("");
  }
  return "<none>";
}

// The address with one query value replaced, the rest as they were.
std::string withQueryValue(const std::string& url, std::string_view name, const std::string& value) {
  const auto parts = URLComponents::parse(url).value();
  std::vector<HttpURL::QueryItem> items;
  const auto parsed = parts.queryItems().value();
  for (const auto& item : parsed) {
    items.emplace_back(item.name, item.name == name ? value : item.value.value_or(""));
  }
  // Only the part before the question mark is kept, since withQuery writes the query anew. An
  // address without one is kept whole.
  return HttpURL::withQuery(url.substr(0, url.find('?')), items);
}

// Reads the email claim by text search in the token's middle part. For "h.p.s" the dots are at 1
// and 3, so one character from position 2 is decoded. The 9 is the length of the searched text,
// from its opening quote to the quote that starts the value, so the claims must be written without
// spaces around the colon.
std::string emailOf(const std::string& idToken) {
  const auto first = idToken.find('.');
  const auto second = idToken.find('.', first + 1);
  const auto bytes = Base64::decodeURL(idToken.substr(first + 1, second - first - 1)).value();
  const std::string claims(bytes.begin(), bytes.end());
  const auto at = claims.find("\"email\":\"");
  return claims.substr(at + 9, claims.find('"', at + 9) - at - 9);
}

// A browser that only remembers the page it was given, so a test decides what reaches the fake.
struct CapturingOpener {
  // Shared, so a copy of the opener held by the client adds to the same list the test reads.
  std::shared_ptr<std::vector<std::string>> urls = std::make_shared<std::vector<std::string>>();
  bool operator()(const std::string& url) const {
    urls->push_back(url);
    return true;
  }
};

class OAuthClientTest : public ::testing::Test {
 public:
  // Atomic because the fake and the clients read it on their own threads while a test moves it. It
  // is declared before the fake, whose callback reads it, and so is destroyed after it.
  std::atomic<double> now{start};
  // The fake outlives the clients, so their connections close before it stops.
  GoogleTestServer fake{GoogleTestServer::Options{.clientID = "vorna-fake-google",
                                                  .clientSecret = "desktop-secret",
                                                  .accessTokenLifetime = 3600s,
                                                  .now = [this] { return Date(now.load()); },
                                                  .port = 0}};
  HttpClient http;
  std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
  SelfFetchingOpener browser;
  AuthorizationRequest request{{calendarScope, emailScope}, {{"access_type", "offline"}, {"prompt", "consent"}}};

  void SetUp() override {
    // Empty grants put no limit on the scopes; a test that wants fewer adds the same account again
    // with a list.
    fake.addAccount({.email = "ada@example.com", .sub = "1001", .grants = {}, .domainAccount = false});
  }

  OAuthClientConfiguration configuration(std::string secret = "desktop-secret") const {
    return {fake.authorizationEndpoint(), fake.tokenEndpoint(), "vorna-fake-google", std::move(secret)};
  }

  // Each call builds a new client on the shared HTTP client and test clock. Its date callback
  // holds this fixture's address, so a client must not outlive the test.
  OAuthClient client(std::string secret = "desktop-secret",
                     SecureRandomSource random = SecureRandom::systemSource()) {
    return OAuthClient(configuration(std::move(secret)), http, clock, [this] { return Date(now.load()); },
                       std::move(random));
  }

  OAuthAuthState signIn() { return finish(client().authorize(request, browser).result()); }

  HttpResponse get(const std::string& url) { return finish(http.send(HttpRequest::get(url))); }

  // The session's time limit sleeps on the test clock once its task has started.
  void waitForTimeLimit(std::size_t sleeps = 1) {
    // Polls for about two seconds of real time. Advancing the clock before the sleep is registered
    // would not count towards the limit, so a test calls this first.
    for (int i = 0; i < 2000 && clock->pendingSleeps() < sleeps; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_GE(clock->pendingSleeps(), sleeps);
  }
};

TEST_F(OAuthClientTest, SignsInThroughTheListenerAndKeepsTokensAndGrantedScopes) {
  const OAuthAuthState state = signIn();

  EXPECT_EQ(state.clientID, "vorna-fake-google");
  EXPECT_THAT(state.scopes, ElementsAre(calendarScope, emailScope));
  EXPECT_THAT(state.grantedScopes(), ElementsAre(calendarScope, emailScope));
  ASSERT_TRUE(state.lastTokenResponse.has_value());
  const OAuthTokenResponse& tokens = *state.lastTokenResponse;
  EXPECT_EQ(tokens.tokenType, "Bearer");
  EXPECT_EQ(tokens.accessTokenExpiry, Date(start + 3600));
  EXPECT_EQ(emailOf(tokens.idToken.value()), "ada@example.com");
  EXPECT_TRUE(state.refreshToken.has_value());
  // After a first sign-in the state's refresh token and the one in the response are the same; they
  // part only after a refresh that brings no new one.
  EXPECT_EQ(state.refreshToken, tokens.refreshToken);
  // The fake is asked whose access token this is, which shows that the token is one it issued and
  // not merely present.
  RecordedRequest call;
  call.headers.set("Authorization", "Bearer " + tokens.accessToken.value());
  EXPECT_EQ(fake.caller(call)->email, "ada@example.com");

  // What went out: the request's members in order, and an exchange that proves the challenge.
  const auto requests = fake.requests();
  // The fake sees two requests, the authorization and then the exchange. The redirect between them
  // goes to the client's listener and is not recorded here.
  const auto& authorization = requests.at(0);
  std::vector<std::string> names;
  const auto sentItems = URLComponents::parse(authorization.target)->queryItems().value();
  for (const auto& item : sentItems) names.push_back(item.name);
  EXPECT_THAT(names, ElementsAre("client_id", "redirect_uri", "response_type", "scope", "state", "code_challenge",
                                 "code_challenge_method", "access_type", "prompt"));
  const std::string redirect = authorization.query.find("redirect_uri")->second;
  EXPECT_THAT(redirect, ::testing::MatchesRegex("http://127\\.0\\.0\\.1:[0-9]+"));
  EXPECT_EQ(authorization.query.find("scope")->second, calendarScope + " " + emailScope);
  // 43 characters are what 32 bytes take in unpadded base64url: 256 bits at 6 per character is
  // 42.7, rounded up. The verifier below has the same length.
  EXPECT_EQ(authorization.query.find("state")->second.size(), 43U);
  const auto& exchange = requests.at(1);
  EXPECT_EQ(exchange.path, "/token");
  EXPECT_EQ(exchange.query.find("redirect_uri")->second, redirect);
  EXPECT_EQ(exchange.query.find("client_secret")->second, "desktop-secret");
  const std::string verifier = exchange.query.find("code_verifier")->second;
  EXPECT_EQ(verifier.size(), 43U);
  // The challenge sent at the start must be the hash of the verifier revealed only at the
  // exchange; this ties the two requests together.
  EXPECT_EQ(Base64::encodeURL(Sha256::hash(verifier)), authorization.query.find("code_challenge")->second);
}

TEST_F(OAuthClientTest, EachSignInEndsWithItsOwnOutcome) {
  struct Row {
    const char* name;
    // May be empty, as for the wrong secret, where the configuration alone causes the failure; it
    // is tested before the call.
    std::function<void(GoogleTestServer&)> prepare;
    std::string secret;
    Kind expected;
  };
  const Row rows[] = {
      {"denied", [](GoogleTestServer& f) { f.setConsent({.email = {}, .deny = true, .state = {}, .delay = {}}); },
       "desktop-secret", Kind::accessDenied},
      {"wrong secret", {}, "guessed", Kind::clientRejected},
      {"token service failing", [](GoogleTestServer& f) { f.fault("/token", GoogleTestFault::withStatus(500)); },
       "desktop-secret", Kind::tokenEndpointFailed},
      {"unreadable tokens", [](GoogleTestServer& f) { f.fault("/token", GoogleTestFault::malformedJson()); },
       "desktop-secret", Kind::invalidResponse},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Undoes the denial of an earlier row, which would otherwise end the following sign-ins too.
    // Faults need no such reset: each is spent on the one request it meets.
    fake.setConsent({});
    if (row.prepare) row.prepare(fake);
    const auto error = oauthError(client(row.secret).authorize(request, browser).result());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), row.expected);
  }

  SCOPED_TRACE("fewer scopes granted");
  fake.setConsent({});
  // Adding the same address again replaces the account's grants. The sign-in still succeeds with
  // fewer scopes than requested, so callers have to look at grantedScopes.
  fake.addAccount({.email = "ada@example.com", .sub = "1001", .grants = {{emailScope}}, .domainAccount = false});
  EXPECT_THAT(signIn().grantedScopes(), ElementsAre(emailScope));
}

TEST_F(OAuthClientTest, AStateThatIsNotTheSignInsIsAnswered400AndTheSignInStillCompletes) {
  const CapturingOpener opener;
  // The client is a temporary that ends with this statement, so the session has to carry on
  // without it.
  const AuthorizationSession session = client().authorize(request, opener);
  // The opener has been called by the time authorize returns, so the page can be read without
  // waiting.
  const std::string page = opener.urls->at(0);
  const std::string listener = session.redirectURI();
  EXPECT_EQ(queryValue(page, "redirect_uri"), listener);

  // Covers a wrong state, no state, another path, and the right state followed by a second one.
  // The last shows that a correct first value is not enough.
  for (const std::string& target : {std::string("/?state=wrong&code=4/0injected"), std::string("/?code=4/0injected"),
                                   std::string("/favicon.ico"), "/?state=" + queryValue(page, "state") + "&state=wrong&code=4/0x"}) {
    SCOPED_TRACE(target);
    const HttpResponse refused = get(listener + target);
    EXPECT_EQ(refused.status, 400);
    EXPECT_THAT(refused.body, HasSubstr(SignInPage::text(SignInPage::Kind::refused)));
  }
  EXPECT_EQ(fake.http().requestCount("/token"), 0U);

  // The real redirect comes after four refusals, so the listener must have kept waiting and the
  // session must still be unresolved.
  ASSERT_TRUE(browser(page));
  const OAuthAuthState state = finish(session.result());
  EXPECT_TRUE(state.lastTokenResponse->accessToken.has_value());
  EXPECT_EQ(fake.http().requestCount("/token"), 1U);
}

TEST_F(OAuthClientTest, TheBrowserTabEndsOnThePageOfTheOutcome) {
  for (const bool deny : {false, true}) {
    SCOPED_TRACE(deny ? "denied" : "signed in");
    fake.setConsent({.email = {}, .deny = deny, .state = {}, .delay = {}});
    const CapturingOpener opener;
    const AuthorizationSession session = client().authorize(request, opener);
    // The client follows the redirects from the authorization page to the listener, so this
    // response is the page a user's tab would end on.
    const HttpResponse page = get(opener.urls->at(0));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.mediaType(), "text/html");
    EXPECT_THAT(page.body, HasSubstr(SignInPage::text(deny ? SignInPage::Kind::cancelled : SignInPage::Kind::signedIn)));
    EXPECT_THAT(page.body, HasSubstr("prefers-color-scheme"));
    EXPECT_THAT(page.body, ::testing::Not(HasSubstr("<script")));
    // An error is expected exactly when consent was denied; the page and the session's result have
    // to agree.
    EXPECT_EQ(oauthError(session.result()).has_value(), deny);
  }
}

TEST_F(OAuthClientTest, ACodeIssuedForAnotherChallengeIsRefusedAtTheExchange) {
  // A code obtained elsewhere and slipped into this sign-in's redirect (its state leaked): the
  // token endpoint checks this sign-in's verifier against the code's challenge.
  const CapturingOpener opener;
  const AuthorizationSession session = client().authorize(request, opener);
  // The hash of 43 letters x has the shape of a real challenge but doesn't belong to this
  // session's verifier.
  const std::string foreign = Base64::encodeURL(Sha256::hash(std::string(43, 'x')));
  // Only the challenge is replaced. State and redirect address stay right, so the listener accepts
  // the code and the mismatch can surface only at the token endpoint.
  ASSERT_TRUE(browser(withQueryValue(opener.urls->at(0), "code_challenge", foreign)));

  const auto error = oauthError(session.result());
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), Kind::invalidGrant);
}

TEST_F(OAuthClientTest, ASignInEndsCancelledTimedOutOrUnopenedAndItsListenerStops) {
  struct Row {
    const char* name;
    BrowserOpener opener;
    // Runs after authorize has returned, to bring the end about. It is empty where the opener
    // itself makes the sign-in fail.
    std::function<void(const AuthorizationSession&, OAuthClientTest&)> then;
    Kind expected;
    bool remoteEndpoint = false;
  };
  const Row rows[] = {
      {"cancelled", CapturingOpener{}, [](const AuthorizationSession& s, OAuthClientTest&) { s.cancel(); },
       Kind::cancelled, false},
      {"timed out",
       CapturingOpener{},
       [](const AuthorizationSession&, OAuthClientTest& test) {
         // The sleep has to be pending before the clock moves, or the ten minutes would pass
         // before the limit begins to count.
         test.waitForTimeLimit();
         test.clock->advance(10min);
       },
       Kind::timedOut, false},
      {"no browser", [](const std::string&) { return false; }, {}, Kind::browserUnavailable, false},
      {"remote page refused by the self-fetching opener", SelfFetchingOpener{}, {}, Kind::browserUnavailable, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OAuthClientConfiguration where = configuration();
    // This opener fetches only local pages and reports failure for others, which the client treats
    // like a missing browser.
    if (row.remoteEndpoint) where.authorizationEndpoint = "https://accounts.example.com/o/oauth2/v2/auth";
    const OAuthClient signIns(where, http, clock, [this] { return Date(now.load()); });
    const AuthorizationSession session = signIns.authorize(request, row.opener);
    if (row.then) row.then(session, *this);
    const auto error = oauthError(session.result());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), row.expected);
    // The session still knows its address after it ended, so the test can show that nothing
    // answers there any more. An HTTP reply of whatever status would fail this check.
    EXPECT_THROW((void)get(session.redirectURI() + "/"), HttpError) << "the listener still answers";
  }
  EXPECT_EQ(fake.http().requestCount("/token"), 0U);
}

TEST_F(OAuthClientTest, TheTimeLimitCountsOnTheClockAndAnAwaiterCancelledCancelsTheSignIn) {
  const CapturingOpener opener;
  const AuthorizationSession session = client().authorize(request, opener);
  waitForTimeLimit();
  // One second short of the ten-minute limit, so the redirect that follows still counts.
  clock->advance(9min + 59s);
  ASSERT_TRUE(browser(opener.urls->at(0)));
  EXPECT_TRUE(finish(session.result()).lastTokenResponse.has_value());
  // The clock now stands at 10 min 59 s, past the limit. The outcome must not change, and result
  // can be asked for a second time.
  clock->advance(1min);
  EXPECT_TRUE(finish(session.result()).lastTokenResponse.has_value()) << "resolved once";

  for (const auto pause : {0ms, 20ms}) {  // cancelled as it begins to wait, and while it waits
    SCOPED_TRACE(pause.count());
    const AuthorizationSession waiting = client().authorize(request, opener);
    auto began = std::make_shared<std::promise<void>>();
    auto beginning = began->get_future();
    auto awaiting = spawn([began, waiting]() -> Async<OAuthAuthState> {
      // Signals just before the wait begins. With no pause the cancellation may come before the
      // task awaits the result; with 20 ms it most likely finds it waiting.
      began->set_value();
      auto result = waiting.result();
      co_return co_await std::move(result);
    });
    beginning.wait();
    std::this_thread::sleep_for(pause);
    awaiting.cancel();
    // The cancelled task ends with CancellationError, while the session itself ends with an
    // OAuthError of kind cancelled. Both sides are checked because a later awaiter sees only the
    // second.
    EXPECT_THROW(finish(awaiting.value()), CancellationError);
    const auto error = oauthError(waiting.result());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), Kind::cancelled);
  }
}

TEST_F(OAuthClientTest, SignInsSideBySideEachGetTheirOwnAccount) {
  fake.addAccount({.email = "bo@example.com", .sub = "1002", .grants = {}, .domainAccount = false});
  auto forAda = request;
  // The hint tells the fake which account signs in, so the two sessions can be told apart by their
  // tokens.
  forAda.additionalParameters.emplace_back("login_hint", "ada@example.com");
  auto forBo = request;
  forBo.additionalParameters.emplace_back("login_hint", "bo@example.com");
  const CapturingOpener opener;
  const OAuthClient signIns = client();
  const AuthorizationSession ada = signIns.authorize(forAda, opener);
  const AuthorizationSession bo = signIns.authorize(forBo, opener);
  EXPECT_NE(ada.redirectURI(), bo.redirectURI());
  EXPECT_NE(queryValue(opener.urls->at(0), "state"), queryValue(opener.urls->at(1), "state"));

  // The pages are fetched in the opposite order to the sign-ins, so a result handed out by order
  // of arrival would show the wrong account.
  ASSERT_TRUE(browser(opener.urls->at(1)));
  ASSERT_TRUE(browser(opener.urls->at(0)));
  EXPECT_EQ(emailOf(finish(bo.result()).lastTokenResponse->idToken.value()), "bo@example.com");
  EXPECT_EQ(emailOf(finish(ada.result()).lastTokenResponse->idToken.value()), "ada@example.com");
}

TEST_F(OAuthClientTest, AFailingRandomSourceFailsTheSignInBeforeAnythingIsOpened) {
  const CapturingOpener opener;
  const AuthorizationSession session =
      client("desktop-secret", [](std::span<std::uint8_t>) { return -1; }).authorize(request, opener);
  const auto error = oauthError(session.result());
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), Kind::randomUnavailable);
  EXPECT_TRUE(opener.urls->empty());
}

TEST_F(OAuthClientTest, FreshTokensRefreshesOnlyNearTheExpiryAndKeepsTheRefreshTokenUnlessANewOneComes) {
  const OAuthAuthState signedIn = signIn();
  const OAuthClient tokens = client();

  // The token expires at start + 3600. At start + 3539 the same state comes back, and the count of
  // one is the sign-in's own exchange.
  now = start + 3540 - 1;  // 61 s left: used as it is
  EXPECT_EQ(finish(tokens.freshTokens(signedIn)), signedIn);
  EXPECT_EQ(fake.http().requestCount("/token"), 1U);

  now = start + 3540;  // 60 s left
  const OAuthAuthState refreshed = finish(tokens.freshTokens(signedIn));
  EXPECT_NE(refreshed.lastTokenResponse->accessToken, signedIn.lastTokenResponse->accessToken);
  // The new lifetime counts from the refresh, not from the old expiry: 3540 + 3600 gives start +
  // 7140.
  EXPECT_EQ(refreshed.lastTokenResponse->accessTokenExpiry, Date(start + 3540 + 3600));
  EXPECT_EQ(refreshed.refreshToken, signedIn.refreshToken);
  // The reply brought no refresh token, yet the state above still has the old one. Taking over the
  // empty member would make the next refresh impossible.
  EXPECT_FALSE(refreshed.lastTokenResponse->refreshToken.has_value());
  const auto sent = fake.http().lastRequest().value();
  EXPECT_EQ(sent.query.find("grant_type")->second, "refresh_token");
  EXPECT_EQ(sent.query.find("refresh_token")->second, signedIn.refreshToken);
  EXPECT_EQ(sent.query.find("client_id")->second, "vorna-fake-google");
  EXPECT_EQ(sent.query.find("client_secret")->second, "desktop-secret");

  fake.setRefreshGivesNewRefreshToken(true);
  // At start + 10800 the token that ran out at start + 7140 is due again, and this time the reply
  // carries a new refresh token that must replace the old.
  now = start + 3 * 3600;
  const OAuthAuthState renewed = finish(tokens.freshTokens(refreshed));
  EXPECT_NE(renewed.refreshToken, signedIn.refreshToken);
  EXPECT_EQ(renewed.refreshToken, renewed.lastTokenResponse->refreshToken);

  OAuthAuthState withoutRefreshToken = renewed;
  withoutRefreshToken.refreshToken.reset();
  // The renewed token ran out at start + 14400, so a refresh is needed here and the missing
  // refresh token matters.
  now = start + 5 * 3600;
  const std::size_t before = fake.requests().size();
  EXPECT_EQ(oauthError(tokens.freshTokens(withoutRefreshToken)).value().kind(), Kind::noRefreshToken);
  EXPECT_EQ(fake.requests().size(), before) << "nothing is sent";
}

TEST_F(OAuthClientTest, ARefreshFailsWithTheTokenEndpointsMeaning) {
  const OAuthAuthState signedIn = signIn();
  // Exactly at the expiry, so each call below has to go to the token endpoint instead of returning
  // the state as it is.
  now = start + 3600;
  struct Row {
    const char* name;
    std::function<void(GoogleTestServer&)> prepare;
    // Replaces the signed-in state's refresh token for this row; when absent, the valid one is
    // sent and the prepared fault decides.
    std::optional<std::string> refreshToken;
    Kind expected;
    // The HTTP status carried by the error, or 0 where the reply's content and not its status was
    // the trouble.
    int status;
  };
  const Row rows[] = {
      {"revoked refresh token", {}, "1//0revoked", Kind::invalidGrant, 400},
      {"rate limited", [](GoogleTestServer& f) { f.fault("/token", GoogleTestFault::withStatus(429)); }, {},
       Kind::tokenEndpointFailed, 429},
      {"kind of reply", [](GoogleTestServer& f) { f.fault("/token", GoogleTestFault::wrongKind()); }, {},
       Kind::invalidResponse, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.prepare) row.prepare(fake);
    OAuthAuthState state = signedIn;
    if (row.refreshToken) state.refreshToken = row.refreshToken;
    const auto error = oauthError(client().freshTokens(state));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), row.expected);
    EXPECT_EQ(error->status(), row.status);
  }

  SCOPED_TRACE("unreachable");
  OAuthClientConfiguration gone = configuration();
  // Port 1 on this machine is expected to have no listener, so the connection fails before there
  // is a reply.
  gone.tokenEndpoint = "http://127.0.0.1:1/token";
  const auto error = oauthError(OAuthClient(gone, http, clock, [this] { return Date(now.load()); }).freshTokens(signedIn));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), Kind::network);
  // The transport's error stays attached, so a caller can tell a refused connection from other
  // network trouble.
  ASSERT_TRUE(error->networkError().has_value());
  EXPECT_EQ(error->networkError()->kind(), HttpError::Kind::couldNotConnect);
}

TEST_F(OAuthClientTest, NoTokenCodeVerifierStateOrSecretReachesALogLineOrAnErrorText) {
  // Created before the first sign-in so that the log lines of the whole flow are recorded.
  const LogRecorder log;
  const OAuthAuthState signedIn = signIn();
  now = start + 3600;
  const OAuthAuthState refreshed = finish(client().freshTokens(signedIn));
  std::vector<std::string> errors;
  fake.fault("/token", GoogleTestFault::withStatus(400));
  errors.push_back(oauthError(client().authorize(request, browser).result()).value().what());
  now = start + 3 * 3600;
  // The refreshed token ran out at start + 7200, so at start + 10800 the wrong secret is really
  // sent and rejected.
  errors.push_back(oauthError(client("wrong-secret").freshTokens(refreshed)).value().what());

  std::vector<std::string> secrets = {"desktop-secret", "wrong-secret", signedIn.refreshToken.value(),
                                      signedIn.lastTokenResponse->accessToken.value(),
                                      refreshed.lastTokenResponse->accessToken.value(),
                                      signedIn.lastTokenResponse->idToken.value()};
  // The values made during the flow are known only from the requests, so they are collected there,
  // from the authorizations as well as the exchanges.
  for (const auto& sent : fake.requests()) {
    for (const char* name : {"state", "code", "code_verifier", "code_challenge"}) {
      if (const auto found = sent.query.find(name); found != sent.query.end()) secrets.push_back(found->second);
    }
  }
  // Six secrets are listed by hand, so at least five must have come from the requests. Were the
  // names to stop matching, the checks below would pass with little to look for.
  ASSERT_GT(secrets.size(), 10U);
  for (const auto& entry : log.entries()) {
    for (const auto& secret : secrets) EXPECT_THAT(entry.message, ::testing::Not(HasSubstr(secret)));
  }
  // Without any OAuth entry the search above would prove nothing.
  EXPECT_FALSE(log.entries("OAuth").empty());
  for (const auto& text : errors) {
    for (const auto& secret : secrets) EXPECT_THAT(text, ::testing::Not(HasSubstr(secret)));
  }
}

}  // namespace
}  // namespace Platform
