/*
 * Seals and opens bytes and texts with AES-GCM, derives the keys for it, and makes random nonce
 * strings and SHA-256 digests. The passphrase forms first derive a key, then meet the key forms in
 * the same helpers: sealUnder writes nonce, ciphertext and tag, and open takes them apart in that
 * order, so the two must change together. Texts add a base64 layer outside and a UTF-8 check after
 * opening.
 */
#include "core/Sources/Utils/CryptoUtils.hpp"

#include <array>
#include <cassert>
#include <cstdlib>

#include "platform/Base/UUID.hpp"
#include "platform/Crypto/Base64.hpp"
#include "platform/Crypto/Sha256.hpp"
#include "platform/Log/Logger.hpp"

namespace ZelCore {

namespace {

// What remains when the plaintext is empty: a 12-byte nonce and a 16-byte tag, 28 bytes in all.
constexpr std::size_t minimumSealedSize = Platform::AesGcm::nonceSize + Platform::AesGcm::tagSize;

// Decodes each sequence in full, not just its bit pattern, so that impossible code points are
// refused too. For E2 82 AC the lead byte gives length 3 and value 2; the next two bytes make it
// hex 82 and then hex 20AC, the euro sign.
bool isValidUTF8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if ((byte & 0xE0) == 0xC0) {
      length = 2;
      codePoint = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3;
      codePoint = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4;
      codePoint = byte & 0x07;
    } else {
      return false;
    }
    // Comes before the continuation bytes are read, so a sequence cut off by the end of the text
    // is refused without reading past it.
    if (i + length > text.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Each code point has just one valid form, the shortest: C0 80 would spell 0 in two bytes and
    // is refused.
    const bool overlong = (length == 2 && codePoint < 0x80) ||
                          (length == 3 && codePoint < 0x800) ||
                          (length == 4 && codePoint < 0x10000);
    if (overlong || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// A view, not a copy: the text must outlive the returned span.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::uint8_t> open(std::span<const std::uint8_t> sealed, const Platform::AesGcm::Key& key) {
  // Without this check the ciphertext length computed below would wrap around for short input.
  // Exactly 28 bytes pass and leave an empty ciphertext.
  if (sealed.size() < minimumSealedSize) {
    throw CryptoError(CryptoError::Code::invalidDecryption);
  }
  Platform::AesGcm::Nonce nonce{};
  Platform::AesGcm::Tag tag{};
  std::copy_n(sealed.begin(), nonce.size(), nonce.begin());
  std::copy_n(sealed.end() - static_cast<std::ptrdiff_t>(tag.size()), tag.size(), tag.begin());
  const auto ciphertext =
      sealed.subspan(nonce.size(), sealed.size() - nonce.size() - tag.size());
  return Platform::AesGcm::open(key, nonce, ciphertext, tag);
}

const Platform::Logger& cryptoLogger() {
  static const Platform::Logger logger("Crypto");
  return logger;
}

}  // namespace

CryptoError::CryptoError(Code code)
    : std::runtime_error(code == Code::invalidRecoveryCode ? "CryptoError.invalidRecoveryCode"
                                                           : "CryptoError.invalidDecryption"),
      code_(code) {}

Platform::AesGcm::Key CryptoUtils::symmetricKey(std::string_view passphrase) {
  if (!isValidUTF8(passphrase)) {
    throw CryptoError(CryptoError::Code::invalidRecoveryCode);
  }
  // The 32-byte digest serves directly as the key. It covers the exact bytes, with no trimming or
  // Unicode normalisation, so "é" as one code point and as e plus an accent give different keys.
  return Platform::Sha256::hash(passphrase);
}

Platform::AesGcm::Key CryptoUtils::passwordKey(std::string_view password, std::span<const std::uint8_t> salt,
                                               Platform::Scrypt::Cost cost) {
  if (!isValidUTF8(password)) throw CryptoError(CryptoError::Code::invalidRecoveryCode);
  // The same key comes back only from the same password, salt and cost, so salt and cost must be
  // kept for as long as the key is to be derived again.
  return Platform::Scrypt::derive(password, salt, cost);
}

namespace {

std::vector<std::uint8_t> sealUnder(const Platform::AesGcm::Key& key, std::span<const std::uint8_t> bytes,
                                    const Platform::SecureRandomSource& nonceSource) {
  Platform::AesGcm::Nonce nonce{};
  // Each call fills its own nonce, because GCM loses its protection when a nonce repeats under one
  // key. A failing source throws here, so the zeroed nonce is not used in its place. The nonce
  // needs no separate storage, as it travels at the front of the sealed bytes.
  Platform::SecureRandom::fill(nonceSource, nonce);
  return Platform::AesGcm::seal(key, nonce, bytes).combined();
}

std::string openText(std::string_view sealedText, const Platform::AesGcm::Key& key) {
  const auto sealed = Platform::Base64::decode(sealedText);
  if (!sealed) {
    throw CryptoError(CryptoError::Code::invalidDecryption);
  }
  const std::vector<std::uint8_t> plain = open(*sealed, key);
  std::string text(plain.begin(), plain.end());
  if (!isValidUTF8(text)) {
    // Bytes sealed through the byte form are no text; handing them out as one would corrupt data.
    throw CryptoError(CryptoError::Code::invalidDecryption);
  }
  return text;
}

}  // namespace

std::vector<std::uint8_t> CryptoUtils::encryptData(std::span<const std::uint8_t> bytes,
                                                   std::string_view passphrase,
                                                   const Platform::SecureRandomSource& nonceSource) {
  return sealUnder(symmetricKey(passphrase), bytes, nonceSource);
}

std::string CryptoUtils::encryptString(std::string_view plaintext, const Platform::AesGcm::Key& key) {
  return Platform::Base64::encode(sealUnder(key, bytesOf(plaintext), Platform::SecureRandom::systemSource()));
}

std::string CryptoUtils::decryptString(std::string_view sealedText, const Platform::AesGcm::Key& key) {
  return openText(sealedText, key);
}

std::vector<std::uint8_t> CryptoUtils::encryptData(std::span<const std::uint8_t> bytes,
                                                   std::string_view passphrase) {
  return encryptData(bytes, passphrase, Platform::SecureRandom::systemSource());
}

std::string CryptoUtils::encryptString(std::string_view plaintext, std::string_view passphrase) {
  return Platform::Base64::encode(encryptData(bytesOf(plaintext), passphrase));
}

std::vector<std::uint8_t> CryptoUtils::decryptData(std::span<const std::uint8_t> sealed,
                                                   std::string_view passphrase) {
  return open(sealed, symmetricKey(passphrase));
}

std::string CryptoUtils::decryptString(std::string_view sealedText, std::string_view passphrase) {
  return openText(sealedText, symmetricKey(passphrase));
}

std::string CryptoUtils::randomNonceString(int length) {
  return randomNonceString(length, Platform::SecureRandom::systemSource());
}

std::string CryptoUtils::randomNonceString(int length, const Platform::SecureRandomSource& source) {
  if (length < 1) {
    // A programming error: every caller asks for a fixed positive length.
    std::abort();
  }
  static constexpr std::string_view alphabet =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";
  // Ten digits, 25 capitals (there is no W), 26 small letters and three signs. The modulo below
  // relies on this size: 256 is a multiple of 64, so each character stands for exactly four byte
  // values and none is favoured.
  static_assert(alphabet.size() == 64);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  // Called directly instead of through SecureRandom::fill, so that a failure arrives as a status
  // and can lead to the fallback rather than to an exception.
  const int status = source(bytes);
  if (status != 0) {
    cryptoLogger().error("Secure nonce generation failed with OSStatus {}; using UUID fallback",
                         Platform::pub(status));
    // The fallback is as unguessable as the first try or nothing: its bytes come from the same
    // source, and a second failure is thrown rather than answered with predictable text.
    Platform::UUID::Bytes uuidBytes{};
    Platform::SecureRandom::fill(source, uuidBytes);
    // Marks the bytes as a version 4 UUID: the high half of byte 6 becomes 4 (AB turns into 4B)
    // and the top two bits of byte 8 become 10 (FF turns into BF). The other 122 bits stay random.
    uuidBytes[6] = static_cast<std::uint8_t>((uuidBytes[6] & 0x0F) | 0x40);
    uuidBytes[8] = static_cast<std::uint8_t>((uuidBytes[8] & 0x3F) | 0x80);
    std::string text = Platform::UUID(uuidBytes).uuidString();
    // The 36 characters lose their four dashes, which leaves 32 whatever `length` was.
    std::erase(text, '-');
    return text;
  }
  std::string text;
  text.reserve(bytes.size());
  for (const std::uint8_t byte : bytes) {
    text.push_back(alphabet[byte % 64]);
  }
  return text;
}

std::string CryptoUtils::sha256(std::string_view text) {
  return Platform::Sha256::hexString(Platform::Sha256::hash(text));
}

}  // namespace ZelCore
