/*
 * Builds the sign-in address, gathers what a sign-in session needs and refreshes a state's tokens.
 * authorize makes one set of secrets and gives it both to the function that builds the address and
 * to the session, so the two agree. freshTokens hands copies to a free coroutine, which posts to
 * the token endpoint only when a refresh is due and returns the updated state.
 */
#include "platform/OAuth/OAuthClient.hpp"

#include "platform/Base/Separated.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpURL.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/OAuth/OAuthLog.hpp"
#include "platform/OAuth/OAuthError.hpp"
#include "platform/OAuth/OAuthTokenEndpoint.hpp"

namespace Platform {
namespace {

// Takes the state, configuration and date source by value, so the coroutine's frame owns them
// across the await; only `http` must outlive it.
Async<OAuthAuthState> fresh(OAuthAuthState state, OAuthClientConfiguration configuration, HttpClient* http,
                            std::function<Date()> now) {
  // A state without a refresh token still passes here while its access token holds.
  if (!state.needsRefresh(now())) co_return state;
  if (!state.refreshToken || state.refreshToken->empty()) throw OAuthError(OAuthError::Kind::noRefreshToken);
  // The client id comes from the state, since a refresh token is bound to the client it was issued
  // to.
  OAuthTokenEndpoint::Fields fields = {{"grant_type", "refresh_token"},
                                       {"refresh_token", *state.refreshToken},
                                       {"client_id", state.clientID}};
  if (!configuration.clientSecret.empty()) fields.emplace_back("client_secret", configuration.clientSecret);
  auto posting = OAuthTokenEndpoint::post(http, configuration.tokenEndpoint, std::move(fields), std::move(now));
  OAuthTokenResponse response = co_await std::move(posting);
  // Must run before the response is moved below. With "A" stored, a reply without a refresh token
  // keeps "A", and one with "B" replaces it.
  if (response.refreshToken && !response.refreshToken->empty()) state.refreshToken = response.refreshToken;
  state.lastTokenResponse = std::move(response);
  oauthLogger().info("Refreshed a Google access token");
  co_return state;
}

}  // namespace

OAuthClient::OAuthClient(OAuthClientConfiguration configuration, HttpClient& http, ClockRef clock,
                         std::function<Date()> now, SecureRandomSource random)
    : configuration_(std::move(configuration)),
      http_(&http),
      clock_(std::move(clock)),
      now_(std::move(now)),
      random_(std::move(random)) {}

std::string OAuthClient::authorizationURL(const OAuthClientConfiguration& configuration,
                                          const AuthorizationRequest& request, const AuthorizationSecrets& secrets,
                                          const std::string& redirectURI) {
  std::vector<HttpURL::QueryItem> items = {{"client_id", configuration.clientID},
                                           {"redirect_uri", redirectURI},
                                           {"response_type", "code"},
                                           {"scope", joinedPieces(request.scopes, ' ')},
                                           {"state", secrets.state},
                                           {"code_challenge", secrets.challenge},
                                           {"code_challenge_method", "S256"}};
  items.insert(items.end(), request.additionalParameters.begin(), request.additionalParameters.end());
  return HttpURL::withQuery(configuration.authorizationEndpoint, items);
}

AuthorizationSession OAuthClient::authorize(const AuthorizationRequest& request, const BrowserOpener& opener) const {
  AuthorizationSecrets secrets;
  // Missing random bytes become a failed session rather than an exception, and the opener is not
  // called.
  try {
    secrets = AuthorizationSecrets::make(random_);
  } catch (const OAuthError& error) {
    oauthLogger().error("Google sign-in has no secure random bytes");
    return AuthorizationSession::failed(error);
  }
  AuthorizationSession::Start start;
  start.configuration = configuration_;
  start.scopes = request.scopes;
  // The redirect address is not known yet, so the session gets a function to call with it. The
  // captures are copies because `request` and `secrets` may be gone by then.
  start.authorizationURL = [configuration = configuration_, request, secrets](const std::string& redirectURI) {
    return authorizationURL(configuration, request, secrets, redirectURI);
  };
  start.secrets = secrets;
  start.http = http_;
  start.clock = clock_;
  start.now = now_;
  start.timeLimit = signInTimeLimit;
  return AuthorizationSession::start(std::move(start), opener);
}

Async<OAuthAuthState> OAuthClient::freshTokens(OAuthAuthState state) const {
  return fresh(std::move(state), configuration_, http_, now_);
}

}  // namespace Platform
