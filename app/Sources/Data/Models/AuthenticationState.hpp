#pragma once

namespace Vorna {

// Whether a user is signed in with the recovery code on this device.
enum class AuthenticationState {
  authenticated,    // signed in, recovery code available
  authenticating,   // a sign-in is in progress
  unauthenticated,  // nobody signed in, or the recovery code is not on this device
};

}  // namespace Vorna
