/*
 * Keeps text secrets in the keychain dependency, which is fetched anew for each call, so no secret
 * is cached here. The getters share one read and differ only in the case and message thrown for a
 * missing item, and the save variants end in the save that takes the name first. Keyring errors
 * are caught where the keychain is touched and leave as KeychainHelper::KeychainError. The escrow
 * key travels the same path as hex text, converted on the way in and parsed on the way out.
 */
#include "app/Sources/Data/Models/KeychainHelper.hpp"

#include <optional>
#include <span>
#include <vector>

#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Keychain/KeychainError.hpp"
#include "platform/Keychain/KeychainKey.hpp"

namespace Vorna {

namespace {

using Case = KeychainHelper::KeychainError::Case;

// Called from the catch blocks. Each path must throw, because read goes on to use its result after
// the catch; `failed` therefore shares the final throw with a kind the switch does not know.
[[noreturn]] void rethrow(const Platform::KeychainError& error) {
  switch (error.kind()) {
    case Platform::KeychainError::Kind::locked: throw KeychainHelper::KeychainError(Case::locked, error.what());
    case Platform::KeychainError::Kind::unavailable:
      throw KeychainHelper::KeychainError(Case::unavailable, error.what());
    case Platform::KeychainError::Kind::failed: break;
  }
  throw KeychainHelper::KeychainError(Case::unknown, error.what());
}

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool isUTF8(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t lead = bytes[i];
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    std::uint32_t codePoint = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      // `minimum` is the smallest code point that needs this length: C0 80 decodes to 0, below
      // 0x80, and is refused later as overlong.
      length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
      // A continuation byte with no lead (0x80 to 0xBF) or a lead of 0xF8 and above ends here.
      return false;
    }
    // Must come before the loop, which indexes up to i + length - 1 unchecked; a text cut off
    // after a lone E2 stops here.
    if (i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
    }
    // The bit patterns alone would admit these: ED A0 80 decodes to the surrogate 0xD800, and F4
    // 90 80 80 to 0x110000.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// An absent item and one that is not UTF-8 both throw `missing`, while a keyring failure keeps its
// own case. An item that is present but empty is returned as an empty string.
std::string read(std::string_view name, Case missing, const char* message) {
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    bytes = Platform::Dependency<Platform::KeychainKey>{}()->read(name);
  } catch (const Platform::KeychainError& error) {
    rethrow(error);
  }
  if (!bytes || !isUTF8(*bytes)) throw KeychainHelper::KeychainError(missing, message);
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace

std::string KeychainHelper::recoveryCodeItemName(std::string_view userID) {
  return "RecoveryCode-" + std::string(userID);
}

std::string KeychainHelper::getPassword(std::string_view name) {
  return read(name, Case::noPassword, "No password is stored in the keychain.");
}

std::string KeychainHelper::getApiKey(std::string_view name) {
  return read(name, Case::noApiKey, "No API key is stored in the keychain.");
}

std::string KeychainHelper::getRecoveryCode(std::string_view userID) {
  return read(recoveryCodeItemName(userID), Case::noRecoveryCode, "No recovery code is stored in the keychain.");
}

// The bytes are written unchecked, so the text must be UTF-8 for read to give it back.
void KeychainHelper::save(std::string_view name, std::string_view text) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
  try {
    Platform::Dependency<Platform::KeychainKey>{}()->write(name, std::span<const std::uint8_t>(begin, text.size()));
  } catch (const Platform::KeychainError& error) {
    rethrow(error);
  }
}

void KeychainHelper::save(std::string_view text, ForKey key) { save(key.name, text); }

void KeychainHelper::saveRecoveryCode(std::string_view recoveryCode, std::string_view userID) {
  save(recoveryCodeItemName(userID), recoveryCode);
}

void KeychainHelper::remove(std::string_view name) {
  try {
    Platform::Dependency<Platform::KeychainKey>{}()->remove(name);
  } catch (const Platform::KeychainError& error) {
    rethrow(error);
  }
}

void KeychainHelper::saveEscrowKey(const EscrowKey& key, std::string_view userID) {
  static constexpr std::string_view digits = "0123456789abcdef";
  std::string text;
  text.reserve(key.size() * 2);
  for (const std::uint8_t byte : key) {
    // High half first, so 0x3F becomes "3f"; parseEscrowKey relies on this order.
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0F]);
  }
  save(userID, text);
}

KeychainHelper::EscrowKey KeychainHelper::escrowKey(std::string_view userID) {
  const auto key = parseEscrowKey(read(userID, Case::noEscrowKey, "No escrow key is stored in the keychain."));
  // An item that holds something other than a key is reported exactly like an absent one.
  if (!key) throw KeychainError(Case::noEscrowKey, "No escrow key is stored in the keychain.");
  return *key;
}

std::optional<KeychainHelper::EscrowKey> KeychainHelper::parseEscrowKey(std::string_view text) {
  EscrowKey key{};
  // The exact length is what makes the unchecked indexing below valid, up to text[63].
  if (text.size() != key.size() * 2) return std::nullopt;
  const auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = nibble(text[2 * i]);
    const int low = nibble(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // "3f" gives 3 << 4 | 15, which is 63.
    key[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return key;
}

void KeychainHelper::deleteRecoveryCode(std::string_view userID) { remove(recoveryCodeItemName(userID)); }

}  // namespace Vorna
