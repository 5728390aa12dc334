#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Crypto/SecureRandom.hpp"
#include "platform/OAuth/AuthorizationRequest.hpp"
#include "platform/OAuth/AuthorizationSecrets.hpp"
#include "platform/OAuth/AuthorizationSession.hpp"
#include "platform/OAuth/OAuthAuthState.hpp"
#include "platform/OAuth/OAuthClientConfiguration.hpp"

namespace Platform {

class HttpClient;

// Google sign-in as a desktop client: the authorization-code flow with PKCE (S256) and a state
// check, redirected to a loopback listener of each sign-in's own, and the refresh of a state's
// tokens. It stores nothing. The clock times a sign-in out; `now` dates token expiries.
class OAuthClient {
 public:
  static constexpr std::chrono::minutes signInTimeLimit{10};

  // `http` must outlive the client and its sessions.
  OAuthClient(OAuthClientConfiguration configuration, HttpClient& http, ClockRef clock, std::function<Date()> now,
              SecureRandomSource random = SecureRandom::systemSource());

  const OAuthClientConfiguration& configuration() const { return configuration_; }

  // Starts a sign-in and returns its session at once; the page goes to `opener`.
  AuthorizationSession authorize(const AuthorizationRequest& request, const BrowserOpener& opener) const;

  // The state itself while its access token holds for more than 60 s; otherwise the state
  // refreshed at the token endpoint, keeping its refresh token unless a new one came. Without a
  // refresh token it throws OAuthError{noRefreshToken} and sends nothing.
  [[nodiscard]] Async<OAuthAuthState> freshTokens(OAuthAuthState state) const;

  // The sign-in page's address: client_id, redirect_uri, response_type=code, scope, state,
  // code_challenge, code_challenge_method=S256, then the request's own parameters.
  static std::string authorizationURL(const OAuthClientConfiguration& configuration,
                                      const AuthorizationRequest& request, const AuthorizationSecrets& secrets,
                                      const std::string& redirectURI);

 private:
  OAuthClientConfiguration configuration_;
  HttpClient* http_;
  ClockRef clock_;
  std::function<Date()> now_;
  SecureRandomSource random_;
};

}  // namespace Platform
