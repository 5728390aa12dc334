/*
 * Computes SHA-256 through OpenSSL's one-shot digest call and prints digests as hex. The text
 * overload forwards to the byte overload, so failure is handled in one place.
 */
#include "platform/Crypto/Sha256.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace Platform {

Sha256::Digest Sha256::hash(std::span<const std::uint8_t> bytes) {
  Digest digest{};
  unsigned int length = 0;
  // A digest is returned only if OpenSSL reports success (1) and wrote all 32 bytes.
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  return digest;
}

Sha256::Digest Sha256::hash(std::string_view text) {
  return hash(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string Sha256::hexString(const Digest& digest) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const std::uint8_t byte : digest) {
    // High nibble first: 0x4F becomes "4f".
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0F]);
  }
  return text;
}

}  // namespace Platform
