#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Cloud {

// What the identity service answers to a sign-up or a password sign-in.
struct SignInReply {
  std::string idToken;
  std::string refreshToken;
  std::string uid;  // "localId"
  std::optional<std::string> email;
  std::chrono::seconds expiresIn{0};  // "expiresIn", a string of seconds

  bool operator==(const SignInReply&) const = default;

  // Reads a reply's body; anything else throws AuthError{internalError}.
  static SignInReply read(std::string_view body);
};

}  // namespace Platform::Cloud
