#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Crypto/AesGcm.hpp"
#include "platform/Crypto/Scrypt.hpp"
#include "platform/Crypto/SecureRandom.hpp"

namespace ZelCore {

// The field encryption's own failures. The cipher's failures (a tag that does not verify) are
// Platform::AesGcmError and pass through unchanged; a failing random source is
// Platform::SecureRandomError.
class CryptoError : public std::runtime_error {
 public:
  enum class Code {
    invalidRecoveryCode,  // the passphrase is not valid UTF-8
    invalidDecryption,    // not base64, fewer than 28 sealed bytes, or opened bytes not UTF-8
  };
  explicit CryptoError(Code code);
  Code code() const { return code_; }
  bool operator==(const CryptoError& other) const { return code_ == other.code_; }

 private:
  Code code_;
};

// AES-256-GCM under the SHA-256 of a passphrase. Sealed bytes are nonce (12) ‖ ciphertext ‖ tag
// (16); sealed texts are their standard base64. Other devices open what this writes, so the form
// never changes: no salt, no version marker.
struct CryptoUtils {
  static Platform::AesGcm::Key symmetricKey(std::string_view passphrase);

  static std::string encryptString(std::string_view plaintext, std::string_view passphrase);
  static std::string decryptString(std::string_view sealedText, std::string_view passphrase);
  // The same forms under a key `symmetricKey` made before (kept where the passphrase itself must
  // not be).
  static std::string encryptString(std::string_view plaintext, const Platform::AesGcm::Key& key);
  static std::string decryptString(std::string_view sealedText, const Platform::AesGcm::Key& key);
  static std::vector<std::uint8_t> encryptData(std::span<const std::uint8_t> bytes,
                                               std::string_view passphrase);
  static std::vector<std::uint8_t> decryptData(std::span<const std::uint8_t> sealed,
                                               std::string_view passphrase);

  // The same with the nonce drawn from `nonceSource` (tests pin it).
  static std::vector<std::uint8_t> encryptData(std::span<const std::uint8_t> bytes,
                                               std::string_view passphrase,
                                               const Platform::SecureRandomSource& nonceSource);

  // `length` characters (at least 1) from "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._".
  // When the source fails, an error is logged and a random UUID's 32 hex digits are returned
  // instead, drawn from the same source; when that fails too, SecureRandomError is thrown.
  static std::string randomNonceString(int length);
  static std::string randomNonceString(int length, const Platform::SecureRandomSource& source);

  // The key a password opens an escrow with: scrypt of the password with `salt` at `cost`. Throws
  // CryptoError invalidRecoveryCode for a password that is not UTF-8, Platform::ScryptError for a
  // cost the derivation does not take.
  static Platform::AesGcm::Key passwordKey(std::string_view password, std::span<const std::uint8_t> salt,
                                           Platform::Scrypt::Cost cost);

  // 64 lower-case hex digits of the SHA-256 of the text's bytes.
  static std::string sha256(std::string_view text);
};

}  // namespace ZelCore
