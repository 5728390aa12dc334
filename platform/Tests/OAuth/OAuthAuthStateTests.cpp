/*
 * These tests fix the stored text of a sign-in's state and the rule for when its access token
 * needs a refresh. The state is written with serialize, read back with restore and compared as a
 * whole, so a member lost on either side shows up. Text that restore can't accept must end in an
 * OAuthError of kind invalidState.
 */
#include <gtest/gtest.h>

#include "platform/OAuth/OAuthAuthState.hpp"
#include "platform/OAuth/OAuthError.hpp"

namespace Platform {
namespace {

OAuthAuthState signedIn() {
  // A quarter second is exact in binary, so the expiry is written as 800003600.25 and reads back
  // equal.
  OAuthTokenResponse response{"ya29.a", Date(800'003'600.25), "h.p.s", "1//r", "a b", "Bearer"};
  return OAuthAuthState{"client-1", {"a", "b", "c"}, "1//r", response};
}

TEST(OAuthAuthState, SerialisesCompactlyLeavingOutWhatIsAbsentAndRestoresTheSame) {
  const OAuthAuthState state = signedIn();
  EXPECT_EQ(state.serialize(),
            R"({"type":"vorna.oauth-state","version":1,"clientID":"client-1","scopes":["a","b","c"],)"
            R"("refreshToken":"1//r","lastTokenResponse":{"accessToken":"ya29.a","accessTokenExpiry":800003600.25,)"
            R"("idToken":"h.p.s","refreshToken":"1//r","scope":"a b","tokenType":"Bearer"}})");
  EXPECT_EQ(OAuthAuthState::restore(state.serialize()), state);

  OAuthAuthState sparse{"client-1", {}, std::nullopt, OAuthTokenResponse{}};
  EXPECT_EQ(sparse.serialize(),
            R"({"type":"vorna.oauth-state","version":1,"clientID":"client-1","scopes":[],"lastTokenResponse":{}})");
  EXPECT_EQ(OAuthAuthState::restore(sparse.serialize()), sparse);
  // A response with no members and no response at all are different states, and each must survive
  // the round trip.
  sparse.lastTokenResponse.reset();
  EXPECT_EQ(OAuthAuthState::restore(sparse.serialize()), sparse);
}

TEST(OAuthAuthState, RestoresOnlyItsOwnTypeAndVersion) {
  const char* foreign[] = {
      "",
      "not json",
      "[]",
      R"({"version":1,"clientID":"c","scopes":[]})",
      R"({"type":"other.state","version":1,"clientID":"c","scopes":[]})",
      R"({"type":"vorna.oauth-state","version":2,"clientID":"c","scopes":[]})",
      R"({"type":"vorna.oauth-state","clientID":"c","scopes":[]})",
      R"({"type":"vorna.oauth-state","version":1,"scopes":[]})",
      R"({"type":"vorna.oauth-state","version":1,"clientID":"c","scopes":"a b"})",
      R"({"type":"vorna.oauth-state","version":1,"clientID":"c","scopes":[],"lastTokenResponse":[]})",
      R"({"type":"vorna.oauth-state","version":1,"clientID":"c","scopes":[],"lastTokenResponse":{"accessTokenExpiry":"soon"}})",
      R"({"type":"vorna.oauth-state","version":1,"clientID":"c","scopes":[],"lastTokenResponse":{"accessTokenExpiry":1e999}})",
  };
  for (const char* bytes : foreign) {
    SCOPED_TRACE(bytes);
    try {
      (void)OAuthAuthState::restore(bytes);
      // Reached only when restore returns; without it, accepted text would pass unnoticed.
      ADD_FAILURE() << "restored";
    } catch (const OAuthError& error) {
      EXPECT_EQ(error.kind(), OAuthError::Kind::invalidState);
    }
  }
}

TEST(OAuthAuthState, NeedsARefreshWithoutATokenOrWithinAMinuteOfItsExpiry) {
  OAuthAuthState state = signedIn();
  const Date expiry = *state.lastTokenResponse->accessTokenExpiry;
  // The limit is inclusive: with 60.5 s left the token is still used, with exactly 60 s left it is
  // due.
  EXPECT_FALSE(state.needsRefresh(expiry.addingTimeInterval(-60.5)));
  EXPECT_TRUE(state.needsRefresh(expiry.addingTimeInterval(-60)));
  EXPECT_TRUE(state.needsRefresh(expiry.addingTimeInterval(1)));
  state.lastTokenResponse->accessToken.reset();
  EXPECT_TRUE(state.needsRefresh(expiry.addingTimeInterval(-3000)));
  // Three scopes were requested, but the response's "a b" names two, and the response decides.
  EXPECT_EQ(signedIn().grantedScopes(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace Platform
