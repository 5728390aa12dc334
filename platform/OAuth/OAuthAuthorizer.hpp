#pragma once

#include <string>

namespace Platform {

struct HttpRequest;
struct OAuthAuthState;

// One account's bearer token, handed to each request that is sent for that account. It is a value
// and every request takes its own, so a request can never go out with the token of an account
// another caller set in the meantime.
class OAuthAuthorizer {
 public:
  explicit OAuthAuthorizer(std::string accessToken);
  // The state's current access token; a state without one throws OAuthError{invalidState} (a
  // caller has it refreshed with freshTokens first).
  static OAuthAuthorizer from(const OAuthAuthState& state);

  // Sets the request's bearer token (which, like every header, reaches no log line).
  void authorize(HttpRequest& request) const;
  const std::string& accessToken() const { return accessToken_; }

 private:
  std::string accessToken_;
};

}  // namespace Platform
