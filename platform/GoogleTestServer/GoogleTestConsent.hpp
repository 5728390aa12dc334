#pragma once

#include <chrono>
#include <string>

namespace Platform {

// How the fake's consent screen answers the sign-ins that reach it, until a test changes it.
struct GoogleTestConsent {
  enum class State {
    kept,     // the redirect carries the state as sent
    altered,  // the redirect carries another state
    dropped,  // the redirect carries none
  };

  // The account that signs in; empty takes the "login_hint" when it names a seeded account, else
  // the first seeded account.
  std::string email;
  // The user refuses: the redirect carries error=access_denied.
  bool deny = false;
  State state = State::kept;
  // The redirect is sent this much later.
  std::chrono::milliseconds delay{0};
};

}  // namespace Platform
