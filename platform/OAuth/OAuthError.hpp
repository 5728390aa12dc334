#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Http/HttpError.hpp"

namespace Platform {

// How a sign-in, a token request or a stored state failed. The description names what failed and
// never holds a token, a code, a verifier, a state or a secret.
class OAuthError : public std::runtime_error {
 public:
  enum class Kind {
    browserUnavailable,   // no browser took the sign-in page
    accessDenied,         // the user refused at Google's consent screen
    authorizationFailed,  // the authorization endpoint answered another error, or no listener could start
    randomUnavailable,    // no secure random bytes for the verifier and the state
    cancelled,            // the sign-in was cancelled, or the task awaiting it
    timedOut,             // no answer came back within the sign-in's time
    invalidGrant,         // the code or the refresh token was refused (invalid_grant)
    clientRejected,       // the client id or secret was refused (invalid_client, unauthorized_client)
    tokenEndpointFailed,  // the token endpoint answered another error
    invalidResponse,      // the token endpoint's reply could not be read
    network,              // the token endpoint could not be reached (networkError() says how)
    noRefreshToken,       // a refresh was needed and the state holds no refresh token
    invalidState,         // stored bytes that are not this client's state
  };

  explicit OAuthError(Kind kind, int status = 0);
  explicit OAuthError(const HttpError& networkError);

  Kind kind() const { return kind_; }
  // The token endpoint's status for invalidGrant, clientRejected and tokenEndpointFailed.
  int status() const { return status_; }
  const std::optional<HttpError>& networkError() const { return networkError_; }

 private:
  Kind kind_;
  int status_ = 0;
  std::optional<HttpError> networkError_;
};

std::string_view describe(OAuthError::Kind kind);

}  // namespace Platform
