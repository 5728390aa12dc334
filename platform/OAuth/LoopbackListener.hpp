#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/OAuth/LoopbackRedirect.hpp"
#include "platform/OAuth/SignInPage.hpp"

namespace Platform {

// One sign-in's HTTP listener on 127.0.0.1, on a port the system picks, until it is stopped or
// destroyed. Every request is read by LoopbackRedirect: a refused one is answered with the 400
// page; the first that counts goes to `onRedirect` (on the listener's thread, which may wait there
// for the sign-in's end) and its answer is the page shown; any later one is refused.
class LoopbackListener {
 public:
  using OnRedirect = std::function<SignInPage::Kind(const LoopbackRedirect::Outcome&)>;

  // Throws OAuthError{authorizationFailed} when no port can be had.
  LoopbackListener(std::string expectedState, OnRedirect onRedirect);
  // Stops and waits for the listener's thread (from one of its own threads it is left to end by itself).
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>": the redirect of the request and of the code exchange alike.
  std::string redirectURI() const;
  // Stops taking connections; safe from any thread, also from inside onRedirect.
  std::function<void()> stopper() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace Platform
