#pragma once

#include <optional>
#include <string>

#include "platform/Base/Date.hpp"

namespace Platform {

// The token endpoint's last answer as a state keeps it: the refresh token only when that answer
// brought one, the expiry as an instant (the moment of the reply plus expires_in).
struct OAuthTokenResponse {
  std::optional<std::string> accessToken;
  std::optional<Date> accessTokenExpiry;
  std::optional<std::string> idToken;
  std::optional<std::string> refreshToken;
  std::optional<std::string> scope;  // the granted scopes, blank-separated, as Google sent them
  std::optional<std::string> tokenType;

  bool operator==(const OAuthTokenResponse&) const = default;
};

}  // namespace Platform
