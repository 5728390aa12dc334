/*
 * Decrypts AES-256-GCM piece by piece over one EVP context that lives as long as the object. The
 * constructor loads key and nonce, update calls advance the keystream and the running
 * authentication, and finish compares the tag once at the end. Each failure along the way, even
 * one in setting up the library, surfaces as the same authentication error.
 */
#include "platform/Crypto/AesGcmOpener.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

namespace Platform {

namespace {

// EVP counts in int; larger buffers are fed in pieces.
constexpr std::size_t pieceSize = 1 << 30;

AesGcmError authenticationFailure() {
  return AesGcmError(AesGcmError::Kind::authenticationFailure, "AES-GCM authentication failed");
}

}  // namespace

void AesGcmOpener::ContextDeleter::operator()(evp_cipher_ctx_st* context) const { EVP_CIPHER_CTX_free(context); }

AesGcmOpener::AesGcmOpener(const AesGcm::Key& key, const AesGcm::Nonce& nonce) : context_(EVP_CIPHER_CTX_new()) {
  if (!context_ || EVP_DecryptInit_ex(context_.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context_.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(AesGcm::nonceSize), nullptr) != 1 ||
      EVP_DecryptInit_ex(context_.get(), nullptr, nullptr, key.data(), nonce.data()) != 1) {
    throw authenticationFailure();
  }
}

AesGcmOpener::~AesGcmOpener() = default;

void AesGcmOpener::update(std::span<const std::uint8_t> ciphertext, std::span<std::uint8_t> plaintext) {
  // Checked before any byte is written, as the loop below trusts the ciphertext's length for both
  // buffers.
  if (plaintext.size() != ciphertext.size()) throw authenticationFailure();
  std::size_t offset = 0;
  // Offsets restart at zero with each call, but the context keeps its position, so pieces must
  // arrive in their original order.
  while (offset < ciphertext.size()) {
    const std::size_t piece = std::min(pieceSize, ciphertext.size() - offset);
    int written = 0;
    if (EVP_DecryptUpdate(context_.get(), plaintext.data() + offset, &written, ciphertext.data() + offset,
                          static_cast<int>(piece)) != 1 ||
        static_cast<std::size_t>(written) != piece) {
      throw authenticationFailure();
    }
    offset += piece;
  }
}

void AesGcmOpener::finish(const AesGcm::Tag& tag) {
  // The control call takes a non-const pointer, hence the copy. The tag has to be set before the
  // final call, which does the comparison.
  AesGcm::Tag expected = tag;
  int finalLength = 0;
  std::array<std::uint8_t, 16> rest{};
  if (EVP_CIPHER_CTX_ctrl(context_.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(AesGcm::tagSize), expected.data()) != 1 ||
      EVP_DecryptFinal_ex(context_.get(), rest.data(), &finalLength) != 1 || finalLength != 0) {
    throw authenticationFailure();
  }
}

}  // namespace Platform
