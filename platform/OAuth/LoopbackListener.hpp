#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/OAuth/LoopbackRedirect.hpp"
#include "platform/OAuth/SignInPage.hpp"

namespace Platform {

// One sign-in's HTTP listener on 127.0.0.1, on a port the system picks, until it is stopped or
// destroyed. Each connection has 2 s in all to send its request head (one request per
// connection); one that takes longer is closed unanswered, and others are accepted meanwhile.
// Every request is read by LoopbackRedirect: a refused one is answered with the 400 page; the
// first that counts goes to `onRedirect` (on a thread of its own, which may wait there for the
// sign-in's end) and its answer is the page shown; any later one is refused.
class LoopbackListener {
 public:
  using OnRedirect = std::function<SignInPage::Kind(const LoopbackRedirect::Outcome&)>;

  // Throws OAuthError{authorizationFailed} when no port can be had.
  LoopbackListener(std::string expectedState, OnRedirect onRedirect);
  // Stops taking connections at once, without waiting for any thread: the listener's threads end
  // by themselves (a redirect still being answered finishes its answer).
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
