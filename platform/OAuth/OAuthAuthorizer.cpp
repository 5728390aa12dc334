/*
 * Copies one access token out of a stored state and puts it on requests as their bearer token,
 * without looking at its expiry.
 */
#include "platform/OAuth/OAuthAuthorizer.hpp"

#include "platform/Http/HttpRequest.hpp"
#include "platform/OAuth/OAuthAuthState.hpp"
#include "platform/OAuth/OAuthError.hpp"

namespace Platform {

OAuthAuthorizer::OAuthAuthorizer(std::string accessToken) : accessToken_(std::move(accessToken)) {}

OAuthAuthorizer OAuthAuthorizer::from(const OAuthAuthState& state) {
  // Tested left to right, so no empty optional is dereferenced; an empty token counts as missing.
  if (!state.lastTokenResponse || !state.lastTokenResponse->accessToken || state.lastTokenResponse->accessToken->empty()) {
    throw OAuthError(OAuthError::Kind::invalidState);
  }
  return OAuthAuthorizer(*state.lastTokenResponse->accessToken);
}

void OAuthAuthorizer::authorize(HttpRequest& request) const { request.bearer(accessToken_); }

}  // namespace Platform
