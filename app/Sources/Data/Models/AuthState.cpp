/*
 * Builds the signed-out value anew on each call, UserInfo::blank() included.
 */
#include "app/Sources/Data/Models/AuthState.hpp"

namespace Vorna {

AuthState AuthState::signedOut() {
  return AuthState(AuthenticationState::unauthenticated, "", "", "", std::nullopt, UserInfo::blank());
}

}  // namespace Vorna
