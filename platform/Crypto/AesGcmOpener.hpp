#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/Crypto/AesGcm.hpp"

struct evp_cipher_ctx_st;

namespace Platform {

// AES-256-GCM opening in pieces, for sealed data too large to hold at once (a downloaded file):
// `update` opens each piece of the ciphertext in order, `finish` checks the tag. What `update`
// gives out is unverified until `finish` returns; a caller keeps it private until then and drops
// it when `finish` throws AesGcmError(authenticationFailure).
class AesGcmOpener {
 public:
  AesGcmOpener(const AesGcm::Key& key, const AesGcm::Nonce& nonce);
  ~AesGcmOpener();
  AesGcmOpener(const AesGcmOpener&) = delete;
  AesGcmOpener& operator=(const AesGcmOpener&) = delete;

  // Opens `ciphertext` into `plaintext`, which is exactly as long.
  void update(std::span<const std::uint8_t> ciphertext, std::span<std::uint8_t> plaintext);
  // Throws AesGcmError(authenticationFailure) unless the tag verifies everything given to update.
  void finish(const AesGcm::Tag& tag);

 private:
  struct ContextDeleter {
    void operator()(evp_cipher_ctx_st* context) const;
  };
  std::unique_ptr<evp_cipher_ctx_st, ContextDeleter> context_;
};

}  // namespace Platform
