/*
 * Sorts a reply by its status first and its body second. A failing status becomes an OAuthError
 * whose kind depends on the body's error code; a successful one is read field by field, with JSON
 * errors turned into invalidResponse.
 */
#include "platform/OAuth/OAuthTokenReply.hpp"

#include <cmath>

#include "platform/Base/Json.hpp"
#include "platform/Http/HttpHeaders.hpp"
#include "platform/OAuth/OAuthError.hpp"

namespace Platform {
namespace {

// The error code of a failing reply, when its body says one.
std::optional<std::string> errorCode(std::string_view body) {
  try {
    const Json object = parseJson(body);
    if (!object.is_object()) return std::nullopt;
    return optional<std::string>(object, "error");
  } catch (const JsonError&) {
    // A failing reply may hold no JSON at all; giving none here lets the caller still report the
    // status.
    return std::nullopt;
  }
}

}  // namespace

OAuthTokenResponse OAuthTokenReply::read(int status, std::string_view body, Date now) {
  if (status < 200 || status >= 300) {
    const auto code = errorCode(body);
    // An empty optional equals no string, so a reply without a code falls through to
    // tokenEndpointFailed.
    if (code == "invalid_grant") throw OAuthError(OAuthError::Kind::invalidGrant, status);
    if (code == "invalid_client" || code == "unauthorized_client") {
      throw OAuthError(OAuthError::Kind::clientRejected, status);
    }
    throw OAuthError(OAuthError::Kind::tokenEndpointFailed, status);
  }
  try {
    const Json object = parseJson(body);
    requireObject(object);
    OAuthTokenResponse response;
    response.accessToken = require<std::string>(object, "access_token");
    response.tokenType = require<std::string>(object, "token_type");
    // The type's case does not matter, so "bearer" passes too.
    if (response.accessToken->empty() || !equalsIgnoringCase(*response.tokenType, "Bearer")) {
      throw OAuthError(OAuthError::Kind::invalidResponse);
    }
    if (const auto expiresIn = optional<double>(object, "expires_in")) {
      const Date expiry = now.addingTimeInterval(*expiresIn);
      // Zero is accepted, a negative or infinite lifetime is not, nor a sum that is no longer
      // finite. With 3600 the expiry is one hour after `now`.
      if (!std::isfinite(*expiresIn) || *expiresIn < 0 || !std::isfinite(expiry.timeIntervalSinceReferenceDate())) {
        throw OAuthError(OAuthError::Kind::invalidResponse);
      }
      response.accessTokenExpiry = expiry;
    }
    response.refreshToken = optional<std::string>(object, "refresh_token");
    response.idToken = optional<std::string>(object, "id_token");
    response.scope = optional<std::string>(object, "scope");
    return response;
  } catch (const JsonError&) {
    throw OAuthError(OAuthError::Kind::invalidResponse);
  }
}

}  // namespace Platform

