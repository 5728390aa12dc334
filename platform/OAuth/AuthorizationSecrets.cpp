/*
 * Draws two separate 32-byte random values and derives one sign-in's texts from them.
 */
#include "platform/OAuth/AuthorizationSecrets.hpp"

#include <array>

#include "platform/Crypto/Base64.hpp"
#include "platform/Crypto/Sha256.hpp"
#include "platform/OAuth/OAuthError.hpp"

namespace Platform {

AuthorizationSecrets AuthorizationSecrets::make(const SecureRandomSource& random) {
  std::array<std::uint8_t, 32> verifierBytes{};
  std::array<std::uint8_t, 32> stateBytes{};
  try {
    SecureRandom::fill(random, verifierBytes);
    SecureRandom::fill(random, stateBytes);
  } catch (const SecureRandomError&) {
    throw OAuthError(OAuthError::Kind::randomUnavailable);
  }
  AuthorizationSecrets secrets;
  secrets.verifier = Base64::encodeURL(verifierBytes);
  // The hash covers the encoded verifier, 43 characters for 32 bytes, because that text is what
  // the code exchange later sends.
  secrets.challenge = Base64::encodeURL(Sha256::hash(secrets.verifier));
  secrets.state = Base64::encodeURL(stateBytes);
  return secrets;
}

}  // namespace Platform
