/*
 * Derives a key from the account password, seals and opens the recovery code under it, and turns
 * that key into keyring text and back. One parser serves both escrow and keyring text, since they
 * share the salted header and differ only in what follows it. A text without the version prefix
 * passes as the older, unsalted form; one with the prefix must read completely or it throws. To
 * open a salted escrow, take its salt and cost with saltedOf, derive the key from them, then call
 * open.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/RecoveryEscrow.hpp"

#include <charconv>
#include <stdexcept>
#include <vector>

#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Crypto/Base64.hpp"
#include "platform/Crypto/SecureRandom.hpp"
#include "platform/Crypto/Sha256.hpp"

namespace Vorna {

namespace {

constexpr std::string_view currentVersion = "2$scrypt$";

// What a reader takes: the current cost's neighbourhood, never more than 2^20 · 16 · 128 bytes.
constexpr unsigned maxLogN = 20;
constexpr unsigned minLogN = 10;
constexpr std::uint32_t maxR = 16;
constexpr std::uint32_t maxP = 4;

// Counts the shifts that bring n down to 1: 32768 takes 15, so the current cost is written as 15.
// The header gives n back exactly only when n is a power of two.
unsigned log2Of(std::uint64_t n) {
  unsigned log = 0;
  while (n > 1) {
    n >>= 1U;
    ++log;
  }
  return log;
}

// Takes the whole text or nothing: an empty text, "15x", "-1" and a value past 32 bits all give
// none.
std::optional<std::uint32_t> numberOf(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The header and what follows it: "2$scrypt$<log n>$<r>$<p>$<salt>$" and the rest.
struct Parsed {
  RecoveryEscrow::Salted salted;
  // Points into the text given to parse, so it must not outlive that text.
  std::string_view rest;
};

std::string header(const RecoveryEscrow::Salted& salted) {
  return std::string(currentVersion) + std::to_string(log2Of(salted.cost.n)) + "$" + std::to_string(salted.cost.r) +
         "$" + std::to_string(salted.cost.p) + "$" + Platform::Base64::encode(salted.salt) + "$";
}

std::optional<Parsed> parse(std::string_view text) {
  if (!text.starts_with(currentVersion)) return std::nullopt;
  std::string_view remaining = text.substr(currentVersion.size());
  std::array<std::string_view, 4> parts;
  // Each field must end in '$', and the fourth '$' is where the payload starts. The payload itself
  // is not searched.
  for (auto& part : parts) {
    const auto end = remaining.find('$');
    if (end == std::string_view::npos) throw std::invalid_argument("The escrow does not read.");
    part = remaining.substr(0, end);
    remaining.remove_prefix(end + 1);
  }
  const auto logN = numberOf(parts[0]);
  const auto r = numberOf(parts[1]);
  const auto p = numberOf(parts[2]);
  // Tested before the shift below, so the exponent stays between 10 and 20 and n fits its 64 bits.
  if (!logN || !r || !p || *logN < minLogN || *logN > maxLogN || *r == 0 || *r > maxR || *p == 0 || *p > maxP) {
    throw std::invalid_argument("The escrow's cost is not one this program takes.");
  }
  const auto salt = Platform::Base64::decode(parts[3]);
  Parsed parsed;
  // The length must match before the copy, which would otherwise write past the 16-byte array or
  // leave part of it zero.
  if (!salt || salt->size() != parsed.salted.salt.size()) throw std::invalid_argument("The escrow's salt does not read.");
  std::copy(salt->begin(), salt->end(), parsed.salted.salt.begin());
  parsed.salted.cost = {.n = std::uint64_t{1} << *logN, .r = *r, .p = *p};
  parsed.rest = remaining;
  return parsed;
}

}  // namespace

RecoveryEscrow::Salted RecoveryEscrow::fresh() {
  Salted salted;
  salted.cost = currentCost;
  Platform::SecureRandom::fill(Platform::SecureRandom::systemSource(), salted.salt);
  return salted;
}

RecoveryEscrow::Key RecoveryEscrow::derive(std::string_view password, const Salted& salted) {
  return Key{salted, ZelCore::CryptoUtils::passwordKey(password, salted.salt, salted.cost)};
}

RecoveryEscrow::Key RecoveryEscrow::unsalted(std::string_view password) {
  return Key{std::nullopt, ZelCore::CryptoUtils::symmetricKey(password)};
}

std::optional<RecoveryEscrow::Salted> RecoveryEscrow::saltedOf(std::string_view escrow) {
  const auto parsed = parse(escrow);
  if (!parsed) return std::nullopt;
  return parsed->salted;
}

std::string RecoveryEscrow::seal(std::string_view code, const Key& key) {
  const std::string sealed = ZelCore::CryptoUtils::encryptString(code, key.key);
  return key.salted ? header(*key.salted) + sealed : sealed;
}

std::string RecoveryEscrow::open(std::string_view escrow, const Key& key) {
  const auto parsed = parse(escrow);
  // Cost is compared along with salt, so a key derived at another cost is refused before any
  // decryption is tried.
  if (parsed && (!key.salted || parsed->salted != *key.salted)) {
    throw std::invalid_argument("The escrow was sealed under another salt.");
  }
  if (!parsed && key.salted) throw std::invalid_argument("The escrow is of the older form.");
  return ZelCore::CryptoUtils::decryptString(parsed ? parsed->rest : escrow, key.key);
}

std::string RecoveryEscrow::keep(const Key& key) { return (key.salted ? header(*key.salted) : "") + Platform::Sha256::hexString(key.key); }

std::optional<RecoveryEscrow::Key> RecoveryEscrow::kept(std::string_view text) {
  // A header that does not read makes parse throw; here that becomes none, the same answer as for
  // a text without a key.
  try {
    const auto parsed = parse(text);
    const auto key = KeychainHelper::parseEscrowKey(parsed ? parsed->rest : text);
    if (!key) return std::nullopt;
    return Key{parsed ? std::optional(parsed->salted) : std::nullopt, *key};
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

}  // namespace Vorna
