#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace Platform::Cloud {

// What the token service answers to a refresh.
struct RefreshReply {
  std::string idToken;       // "id_token"
  std::string refreshToken;  // "refresh_token"
  std::string uid;           // "user_id"
  std::chrono::seconds expiresIn{0};  // "expires_in", a string of seconds

  bool operator==(const RefreshReply&) const = default;

  // Reads a reply's body; anything else throws AuthError{internalError}.
  static RefreshReply read(std::string_view body);
};

}  // namespace Platform::Cloud
