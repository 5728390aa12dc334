#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Platform {

// The cipher's own failures, kept apart from any caller's error type.
class AesGcmError : public std::runtime_error {
 public:
  enum class Kind {
    authenticationFailure,  // the tag did not verify: wrong key, altered or never-sealed bytes
    sealingFailure,         // the library could not seal
  };
  AesGcmError(Kind kind, const std::string& message);
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// AES-256-GCM with a 96-bit nonce, a 128-bit tag and no additional authenticated data.
struct AesGcm {
  static constexpr std::size_t keySize = 32;
  static constexpr std::size_t nonceSize = 12;
  static constexpr std::size_t tagSize = 16;

  using Key = std::array<std::uint8_t, keySize>;
  using Nonce = std::array<std::uint8_t, nonceSize>;
  using Tag = std::array<std::uint8_t, tagSize>;

  struct SealedBox {
    Nonce nonce{};
    std::vector<std::uint8_t> ciphertext;  // as long as the plaintext
    Tag tag{};

    // nonce ‖ ciphertext ‖ tag
    std::vector<std::uint8_t> combined() const;
  };

  // Throws AesGcmError(sealingFailure) when the library fails.
  static SealedBox seal(const Key& key, const Nonce& nonce, std::span<const std::uint8_t> plaintext);

  // Throws AesGcmError(authenticationFailure) when the tag does not verify; nothing of the
  // plaintext is returned then.
  static std::vector<std::uint8_t> open(const Key& key, const Nonce& nonce,
                                        std::span<const std::uint8_t> ciphertext, const Tag& tag);
};

}  // namespace Platform
