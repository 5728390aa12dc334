#pragma once

#include <optional>
#include <string>

#include "app/Sources/Data/Models/AuthenticationState.hpp"
#include "app/Sources/Data/Models/UserInfo.hpp"

namespace Vorna {

// Who is signed in and whether the recovery code is on this device. Memory only: no coding.
struct AuthState {
  AuthenticationState authenticationState;
  std::string displayName;
  std::string email;
  std::string errorMessage;
  // Absent when signed out; present but empty for a signed-in user whose code is not on this device.
  std::optional<std::string> recoveryCode;
  UserInfo user;

  AuthState(AuthenticationState state, std::string name, std::string userEmail, std::string error,
            std::optional<std::string> code, UserInfo userInfo)
      : authenticationState(state),
        displayName(std::move(name)),
        email(std::move(userEmail)),
        errorMessage(std::move(error)),
        recoveryCode(std::move(code)),
        user(std::move(userInfo)) {}

  // Nobody signed in: empty texts, no recovery code, a blank user record made now.
  static AuthState signedOut();

  bool operator==(const AuthState&) const = default;
};

}  // namespace Vorna
