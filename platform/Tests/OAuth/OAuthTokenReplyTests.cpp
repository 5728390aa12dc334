/*
 * Feeds status codes and raw bodies straight to OAuthTokenReply::read, with no network involved,
 * and checks both ways a token reply can end. A good reply comes back as a value whose expiry is
 * an absolute date counted from the time passed in. A bad one is thrown as an OAuthError that
 * carries a kind and a status. The failures are rows of one table run through one loop, so another
 * failure needs just another row.
 */
#include <gtest/gtest.h>

#include "platform/OAuth/OAuthError.hpp"
#include "platform/OAuth/OAuthTokenReply.hpp"

namespace Platform {
namespace {

using Kind = OAuthError::Kind;

TEST(OAuthTokenReply, KeepsWhatASuccessfulReplySentAndDatesTheExpiryFromNow) {
  // The last argument stands for now, which makes the expiry exact: 1000 + 3599 = 4599. The field
  // extra must be ignored, and bearer is accepted in lower case and kept as sent.
  const auto response = OAuthTokenReply::read(
      200, R"({"access_token":"ya29.a","expires_in":3599,"refresh_token":"1//r","scope":"a b","token_type":"bearer","id_token":"h.p.s","extra":1})",
      Date(1000));
  EXPECT_EQ(response.accessToken, "ya29.a");
  EXPECT_EQ(response.accessTokenExpiry, Date(4599));
  EXPECT_EQ(response.refreshToken, "1//r");
  EXPECT_EQ(response.idToken, "h.p.s");
  EXPECT_EQ(response.scope, "a b");
  EXPECT_EQ(response.tokenType, "bearer");

  const auto bare = OAuthTokenReply::read(200, R"({"access_token":"t","token_type":"Bearer"})", Date(0));
  // Fields the reply leaves out stay unset; without expires_in there is no expiry at all, not one
  // equal to now.
  EXPECT_FALSE(bare.accessTokenExpiry || bare.refreshToken || bare.idToken || bare.scope);
}

TEST(OAuthTokenReply, EachFailureHasItsMeaning) {
  struct Row {
    const char* name;
    int status;
    const char* body;
    Kind expected;
  };
  // With status 400 the error text decides between three kinds. A body that can't be read under
  // 503 still counts as a failed endpoint, while under 200 it is an invalid response.
  const Row rows[] = {
      {"invalid grant", 400, R"({"error":"invalid_grant","error_description":"Bad Request"})", Kind::invalidGrant},
      {"invalid client", 401, R"({"error":"invalid_client"})", Kind::clientRejected},
      {"unauthorized client", 400, R"({"error":"unauthorized_client"})", Kind::clientRejected},
      {"other error", 400, R"({"error":"invalid_request"})", Kind::tokenEndpointFailed},
      {"unreadable error", 503, "<html>", Kind::tokenEndpointFailed},
      {"an API error shape", 500, R"({"error":{"code":500}})", Kind::tokenEndpointFailed},
      {"malformed", 200, R"({"access_token":)", Kind::invalidResponse},
      {"not an object", 200, R"(["ya29"])", Kind::invalidResponse},
      {"no access token", 200, R"({"token_type":"Bearer"})", Kind::invalidResponse},
      {"empty access token", 200, R"({"access_token":"","token_type":"Bearer"})", Kind::invalidResponse},
      {"no token type", 200, R"({"access_token":"t"})", Kind::invalidResponse},
      {"another token type", 200, R"({"access_token":"t","token_type":"mac"})", Kind::invalidResponse},
      {"expiry as text", 200, R"({"access_token":"t","token_type":"Bearer","expires_in":"3600"})", Kind::invalidResponse},
      {"negative expiry", 200, R"({"access_token":"t","token_type":"Bearer","expires_in":-1})", Kind::invalidResponse},
      {"endless expiry", 200, R"({"access_token":"t","token_type":"Bearer","expires_in":1e308})", Kind::invalidResponse},
      {"refresh token not text", 200, R"({"access_token":"t","token_type":"Bearer","refresh_token":5})",
       Kind::invalidResponse},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Now is 1e308 for the sake of the endless expiry row: 1e308 + 1e308 is more than a double can
    // hold, although each part alone is finite.
    try {
      (void)OAuthTokenReply::read(row.status, row.body, Date(1e308));
      ADD_FAILURE() << "read";
    } catch (const OAuthError& error) {
      EXPECT_EQ(error.kind(), row.expected);
      // The status is kept only where it was itself the failure: 503 stays 503, while a 200 with a
      // bad body reports 0.
      EXPECT_EQ(error.status(), row.status >= 300 ? row.status : 0);
    }
  }
}

}  // namespace
}  // namespace Platform
