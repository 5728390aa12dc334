/*
 * Tests the fake cloud service itself, first its token state called directly and then its control
 * endpoints over real HTTP. The first test drives a state through a clock held in a local
 * variable, so a token expires by an assignment instead of a wait. The second posts JSON to a
 * running server and then reads that server's state in the same process, so requests are judged by
 * their effect as well as their status.
 */
#include "platform/Tests/Cloud/CloudTestSupport.hpp"

#include "platform/Base/Json.hpp"

namespace Platform::Testing {
namespace {

TEST(CloudTestIDToken, OnlyTheStatesOwnUnchangedUnexpiredTokensCount) {
  // The state reads this variable through a reference in its clock lambda, so the variable is
  // declared first and outlives it.
  Date now{819016200.0};
  CloudTestState state({.tokenLifetime = std::chrono::seconds(600), .now = [&now] { return now; }});
  CloudTestState other;
  const auto user = state.addUser(adaEmail, adaPassword);
  const std::string token = state.issueTokens(user).idToken;
  const auto claims = state.verifyIDToken(token);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->uid, user.uid);
  EXPECT_EQ(claims->email, adaEmail);
  EXPECT_EQ(claims->expiresAt.timeIntervalSince(claims->issuedAt), 600);

  std::string changed = token;
  changed[changed.find('.') + 3] ^= 1;  // one bit of the claims
  const std::string cases[] = {changed, token.substr(0, token.rfind('.')), token + "x", "a.b.c", "", "..", token + ".x"};
  for (const auto& bad : cases) EXPECT_FALSE(state.verifyIDToken(bad)) << bad;
  EXPECT_FALSE(other.verifyIDToken(token));  // another run's key

  // The lifetime is 600 seconds and the clock moves exactly 600, so a token is already refused at
  // the instant it expires.
  now = now.addingTimeInterval(600);
  EXPECT_FALSE(state.verifyIDToken(token));  // expired
  const std::string fresh = state.issueTokens(user).idToken;
  EXPECT_TRUE(state.verifyIDToken(fresh));
  // The clock has not moved since this token was issued, so its refusal can only come from this
  // call.
  state.expireIDTokens();
  EXPECT_FALSE(state.verifyIDToken(fresh));
  EXPECT_TRUE(state.verifyIDToken(state.issueTokens(user).idToken));  // tokens handed out later count
  state.setDisabled(adaEmail, true);
  EXPECT_FALSE(state.verifyIDToken(state.issueTokens(user).idToken));
}

TEST(CloudTestServer, TheControlEndpointsSteerTheFake) {
  CloudTestServer server;
  server.mountControls();
  HttpClient http;
  const auto post = [&](std::string_view path, const Json& body) {
    return run(http.send(HttpRequest::json("POST", server.baseURL() + std::string(path), body))).status;
  };
  EXPECT_EQ(post("/__fake/users", {{"email", adaEmail}, {"password", adaPassword}}), 200);
  EXPECT_EQ(post("/__fake/users", {{"email", adaEmail}, {"password", adaPassword}}), 400);  // taken
  ASSERT_TRUE(server.state().userByEmail(adaEmail));
  EXPECT_EQ(post("/__fake/enumerationProtection", {{"on", false}}), 200);
  EXPECT_FALSE(server.state().enumerationProtection());
  EXPECT_EQ(post("/__fake/disable", {{"email", adaEmail}}), 200);
  EXPECT_TRUE(server.state().userByEmail(adaEmail)->disabled);
  EXPECT_EQ(post("/__fake/fault", {{"path", "/v1/accounts:lookup"}, {"status", 429}, {"count", 2}}), 200);
  // Each take uses up one of the two faults, so the third finds nothing.
  EXPECT_EQ(server.state().takeFault("/v1/accounts:lookup")->status, 429);
  EXPECT_EQ(server.state().takeFault("/v1/accounts:lookup")->status, 429);
  EXPECT_FALSE(server.state().takeFault("/v1/accounts:lookup"));
  // Identity calls need the project's key.
  const auto refused = run(http.send(HttpRequest::json("POST", server.baseURL() + "/v1/accounts:signUp?key=wrong",
                                                        {{"email", "x@example.com"}, {"password", "secret-1"}})));
  EXPECT_EQ(refused.status, 400);
  // The status alone would not show that the refused sign-up left no account behind.
  EXPECT_FALSE(server.state().userByEmail("x@example.com"));
}

}  // namespace
}  // namespace Platform::Testing
