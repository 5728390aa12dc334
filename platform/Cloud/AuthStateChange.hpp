#pragma once

#include <optional>

#include "platform/Cloud/User.hpp"

namespace Platform::Cloud {

// What a state listener hears: on registration the current state, then each sign-in, sign-out
// and change of user (never a token refresh).
struct AuthStateChange {
  enum class Reason {
    registered,      // the state when the listener was added
    signedIn,        // a sign-in, sign-up or restored session
    userChanged,     // the signed-in user's details changed (another user signed in)
    signedOut,       // asked for (sign-out, account deletion)
    endedByService,  // the service no longer accepts the session
  };

  std::optional<User> user;
  Reason reason = Reason::registered;

  bool operator==(const AuthStateChange&) const = default;
};

}  // namespace Platform::Cloud
