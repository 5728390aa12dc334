/*
 * Seals and opens whole buffers with AES-256-GCM through OpenSSL's EVP interface. Sealing drives
 * an EVP context directly and returns nonce, ciphertext and tag together, while opening delegates
 * to AesGcmOpener and holds the plaintext back until the tag has verified. The nonce comes from
 * the caller, who must not use one twice with the same key, since GCM loses its protection then.
 */
#include "platform/Crypto/AesGcm.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "platform/Crypto/AesGcmOpener.hpp"

namespace Platform {

namespace {

struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// EVP counts in int; larger buffers are fed in pieces.
constexpr std::size_t chunkSize = 1 << 30;

}  // namespace

AesGcmError::AesGcmError(Kind kind, const std::string& message)
    : std::runtime_error(message), kind_(kind) {}

// The two outer fields have fixed sizes, so the parts can be split again without a length field: 5
// bytes of plaintext give 12 + 5 + 16 = 33 bytes.
std::vector<std::uint8_t> AesGcm::SealedBox::combined() const {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(nonce.size() + ciphertext.size() + tag.size());
  bytes.insert(bytes.end(), nonce.begin(), nonce.end());
  bytes.insert(bytes.end(), ciphertext.begin(), ciphertext.end());
  bytes.insert(bytes.end(), tag.begin(), tag.end());
  return bytes;
}

AesGcm::SealedBox AesGcm::seal(const Key& key, const Nonce& nonce,
                               std::span<const std::uint8_t> plaintext) {
  const auto fail = [] {
    return AesGcmError(AesGcmError::Kind::sealingFailure, "AES-GCM sealing failed");
  };
  const Context context(EVP_CIPHER_CTX_new());
  // The cipher is chosen first without key or nonce, because the nonce length has to be set before
  // the nonce itself is loaded.
  if (!context ||
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonceSize),
                          nullptr) != 1 ||
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce.data()) != 1) {
    throw fail();
  }
  SealedBox box;
  box.nonce = nonce;
  box.ciphertext.resize(plaintext.size());
  std::size_t offset = 0;
  // An empty plaintext skips the loop and still gets a tag.
  while (offset < plaintext.size()) {
    const std::size_t piece = std::min(chunkSize, plaintext.size() - offset);
    int written = 0;
    // GCM works as a stream, so each call must write exactly as many bytes as it took; any other
    // count is treated as failure.
    if (EVP_EncryptUpdate(context.get(), box.ciphertext.data() + offset, &written,
                          plaintext.data() + offset, static_cast<int>(piece)) != 1 ||
        static_cast<std::size_t>(written) != piece) {
      throw fail();
    }
    offset += piece;
  }
  int finalLength = 0;
  std::array<std::uint8_t, 16> rest{};
  // Finalizing adds no ciphertext, but it completes the tag, which can be read only afterwards.
  if (EVP_EncryptFinal_ex(context.get(), rest.data(), &finalLength) != 1 || finalLength != 0 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagSize),
                          box.tag.data()) != 1) {
    throw fail();
  }
  return box;
}

std::vector<std::uint8_t> AesGcm::open(const Key& key, const Nonce& nonce,
                                       std::span<const std::uint8_t> ciphertext, const Tag& tag) {
  AesGcmOpener opener(key, nonce);
  std::vector<std::uint8_t> plaintext(ciphertext.size());
  opener.update(ciphertext, plaintext);
  try {
    opener.finish(tag);
  } catch (const AesGcmError&) {
    // Nothing unverified leaves this function.
    OPENSSL_cleanse(plaintext.data(), plaintext.size());
    throw;
  }
  return plaintext;
}

}  // namespace Platform
