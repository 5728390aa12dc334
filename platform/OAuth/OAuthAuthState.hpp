#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/OAuth/OAuthTokenResponse.hpp"

namespace Platform {

// What a signed-in account keeps to refresh its tokens later: the client it signed in with, the
// scopes it asked for, its refresh token and the token endpoint's last answer. It holds no
// endpoint and no secret, so bytes read back from storage can send a token nowhere but where the
// program's own settings point.
struct OAuthAuthState {
  std::string clientID;
  std::vector<std::string> scopes;  // as asked for, in order
  std::optional<std::string> refreshToken;
  std::optional<OAuthTokenResponse> lastTokenResponse;

  bool operator==(const OAuthAuthState&) const = default;

  // The scopes Google granted (its last "scope"), which may be fewer than those asked for.
  std::vector<std::string> grantedScopes() const;
  // The access token is missing or expires within 60 s of `now`.
  bool needsRefresh(Date now) const;

  // Compact JSON: {"type":"vorna.oauth-state","version":1,"clientID","scopes","refreshToken",
  // "lastTokenResponse":{"accessToken","accessTokenExpiry","idToken","refreshToken","scope",
  // "tokenType"}}, with the expiry in seconds since 2001 and absent values left out.
  std::string serialize() const;
  // Reads what serialize() wrote; anything else, another type or version included, throws
  // OAuthError{invalidState}.
  static OAuthAuthState restore(std::string_view bytes);
};

}  // namespace Platform
