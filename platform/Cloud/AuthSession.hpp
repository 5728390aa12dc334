#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cloud/User.hpp"

namespace Platform::Cloud {

// What a signed-in session keeps in its keyring item "cloudSession-<projectID>" to come back at
// the next start: the user and the refresh token. The ID token is not kept; a restored session
// refreshes it when first asked.
struct AuthSession {
  User user;
  std::string refreshToken;

  bool operator==(const AuthSession&) const = default;

  // The keyring item's name for a project.
  static std::string itemName(std::string_view projectID);

  // Compact JSON: {"type":"vorna.cloud-session","version":1,"uid","refreshToken","email",
  // "providers","created","lastSignIn"}, dates in seconds since 2001 and absent values left out.
  std::string serialize() const;
  // What serialize() wrote; anything else (another type or version, a missing uid or refresh
  // token, bytes that are no JSON) gives nothing: the user is signed out.
  static std::optional<AuthSession> restore(std::string_view bytes);
};

}  // namespace Platform::Cloud
