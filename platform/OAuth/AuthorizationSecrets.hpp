#pragma once

#include <string>

#include "platform/Crypto/SecureRandom.hpp"

namespace Platform {

// The per-sign-in secrets of PKCE and the state check: a verifier of 32 random bytes, its SHA-256
// as the challenge, and a state of 32 further random bytes, each base64url without padding.
struct AuthorizationSecrets {
  std::string verifier;
  std::string challenge;
  std::string state;

  // Throws OAuthError{randomUnavailable} when the source fails; never answers guessable bytes.
  static AuthorizationSecrets make(const SecureRandomSource& random);
};

}  // namespace Platform
