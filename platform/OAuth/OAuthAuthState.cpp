/*
 * Tells which scopes were granted and whether the access token is due for renewal, and turns the
 * state into JSON text and back. serialize() and restore() have to agree on every key. Absent
 * optional values are left out when writing and come back as absent, while JSON that does not fit
 * is reported as invalidState.
 */
#include "platform/OAuth/OAuthAuthState.hpp"

#include <cmath>

#include "platform/Base/Json.hpp"
#include "platform/Base/Separated.hpp"
#include "platform/OAuth/OAuthError.hpp"

namespace Platform {
namespace {

// restore() compares type and version for equality, so changing either one makes every state saved
// before unreadable.
constexpr std::string_view stateType = "vorna.oauth-state";
constexpr int stateVersion = 1;
constexpr double refreshMarginSeconds = 60;

void put(Json& object, const char* key, const std::optional<std::string>& value) {
  if (value) object[key] = *value;
}

OAuthTokenResponse readTokenResponse(const Json& object) {
  OAuthTokenResponse response;
  response.accessToken = optional<std::string>(object, "accessToken");
  if (const auto expiry = optional<double>(object, "accessTokenExpiry")) {
    // A NaN or positive infinite expiry would never compare as due in needsRefresh(), so the token
    // would count as fresh forever.
    if (!std::isfinite(*expiry)) throw OAuthError(OAuthError::Kind::invalidState);
    response.accessTokenExpiry = Date(*expiry);
  }
  response.idToken = optional<std::string>(object, "idToken");
  response.refreshToken = optional<std::string>(object, "refreshToken");
  response.scope = optional<std::string>(object, "scope");
  response.tokenType = optional<std::string>(object, "tokenType");
  return response;
}

}  // namespace

std::vector<std::string> OAuthAuthState::grantedScopes() const {
  // Does not fall back to the requested scopes: an empty list can simply mean that the response
  // named none.
  if (!lastTokenResponse || !lastTokenResponse->scope) return {};
  return separatedPieces(*lastTokenResponse->scope, ' ');
}

bool OAuthAuthState::needsRefresh(Date now) const {
  // A token without a known expiry counts as due.
  if (!lastTokenResponse || !lastTokenResponse->accessToken || !lastTokenResponse->accessTokenExpiry) return true;
  // With an expiry at second 1000, the token is due from second 940 on (60 left), but not yet at
  // 939 (61 left).
  return lastTokenResponse->accessTokenExpiry->timeIntervalSince(now) <= refreshMarginSeconds;
}

std::string OAuthAuthState::serialize() const {
  Json object = {{"type", stateType}, {"version", stateVersion}, {"clientID", clientID}, {"scopes", scopes}};
  put(object, "refreshToken", refreshToken);
  if (lastTokenResponse) {
    Json response = Json::object();
    put(response, "accessToken", lastTokenResponse->accessToken);
    if (lastTokenResponse->accessTokenExpiry) response["accessTokenExpiry"] = toJson(*lastTokenResponse->accessTokenExpiry);
    put(response, "idToken", lastTokenResponse->idToken);
    put(response, "refreshToken", lastTokenResponse->refreshToken);
    put(response, "scope", lastTokenResponse->scope);
    put(response, "tokenType", lastTokenResponse->tokenType);
    object["lastTokenResponse"] = std::move(response);
  }
  return object.dump();
}

OAuthAuthState OAuthAuthState::restore(std::string_view bytes) {
  try {
    const Json object = parseJson(bytes);
    requireObject(object);
    if (require<std::string>(object, "type") != stateType || require<int>(object, "version") != stateVersion) {
      throw OAuthError(OAuthError::Kind::invalidState);
    }
    OAuthAuthState state;
    state.clientID = require<std::string>(object, "clientID");
    state.scopes = require<std::vector<std::string>>(object, "scopes");
    state.refreshToken = optional<std::string>(object, "refreshToken");
    if (const auto response = optional<Json>(object, "lastTokenResponse")) {
      requireObject(*response);
      state.lastTokenResponse = readTokenResponse(*response);
    }
    return state;
  } catch (const JsonError&) {
    throw OAuthError(OAuthError::Kind::invalidState);
  }
}

}  // namespace Platform
