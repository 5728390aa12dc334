#pragma once

#include <string_view>

#include "platform/Base/Date.hpp"
#include "platform/OAuth/OAuthTokenResponse.hpp"

namespace Platform {

// Reads the token endpoint's reply to an exchange or a refresh. A 2xx reply must be a JSON object
// with an access_token and token_type Bearer; its expiry is `now` plus expires_in, and a
// refresh_token, id_token and scope are kept when sent. Otherwise it throws OAuthError:
// invalidGrant for "invalid_grant", clientRejected for "invalid_client" and "unauthorized_client",
// tokenEndpointFailed for any other failing status, invalidResponse for a 2xx reply it cannot read.
struct OAuthTokenReply {
  static OAuthTokenResponse read(int status, std::string_view body, Date now);
};

}  // namespace Platform
