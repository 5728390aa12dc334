#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/OAuth/AuthorizationSecrets.hpp"
#include "platform/OAuth/OAuthAuthState.hpp"
#include "platform/OAuth/OAuthClientConfiguration.hpp"

namespace Platform {

class HttpClient;
class OAuthError;

// Hands the sign-in page's address to a browser; false when none took it.
using BrowserOpener = std::function<bool(const std::string& url)>;

// One sign-in in progress: its loopback listener, the exchange of the code it receives, and its
// time limit. result() resolves once, for every awaiter: with the account's state, or with
// OAuthError — accessDenied, authorizationFailed, browserUnavailable, cancelled (cancel(), the
// last handle going, or an awaiting task's cancellation, which ends that task itself with a
// CancellationError), timedOut, or a token endpoint's error.
// The listener stops as soon as the sign-in has resolved. Sessions run side by side, each with
// its own listener and secrets.
class AuthorizationSession {
 public:
  struct Start {
    OAuthClientConfiguration configuration;
    std::vector<std::string> scopes;
    // Builds the sign-in page's address for the listener's redirect.
    std::function<std::string(const std::string& redirectURI)> authorizationURL;
    AuthorizationSecrets secrets;
    HttpClient* http = nullptr;  // must outlive the session
    ClockRef clock;
    std::function<Date()> now;
    Duration timeLimit{};
  };

  // Starts listening, starts the time limit and hands the address to `opener`. Never throws: a
  // listener that cannot start or a refusing opener resolves the session at once.
  static AuthorizationSession start(Start start, const BrowserOpener& opener);
  // The session of a sign-in that failed before it began.
  static AuthorizationSession failed(const OAuthError& error);

  // "http://127.0.0.1:<port>"; empty when no listener started.
  const std::string& redirectURI() const;
  void cancel() const;
  [[nodiscard]] Async<OAuthAuthState> result() const;

  struct State;

 private:
  explicit AuthorizationSession(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace Platform
