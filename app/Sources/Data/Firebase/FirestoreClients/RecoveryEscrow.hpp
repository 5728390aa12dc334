#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Crypto/AesGcm.hpp"
#include "platform/Crypto/Scrypt.hpp"

namespace Vorna {

// The recovery code in escrow in the user's document, sealed under a key the account password
// gives. The current form is versioned and salted:
//
//   "2$scrypt$<log2 n>$<r>$<p>$<salt, standard base64 of 16 bytes>$<sealed code>"
//
// the sealed code being the field encryption's form under scrypt(password, salt, cost). Older
// versions wrote the sealed code alone under the unsalted SHA-256 of the password; that form is
// still opened, and the next sign-in with the password writes the current one in its place.
//
// The keyring keeps the key (never the password) under the user id: the current form as the same
// header with the key's 64 hex digits in place of the sealed code, the older form as the 64 hex
// digits alone.
struct RecoveryEscrow {
  struct Salted {
    std::array<std::uint8_t, 16> salt{};
    Platform::Scrypt::Cost cost;
    bool operator==(const Salted&) const = default;
  };
  struct Key {
    std::optional<Salted> salted;  // none: the older, unsalted form
    Platform::AesGcm::Key key{};
    bool operator==(const Key&) const = default;
  };

  // The cost new escrows are sealed at: a sign-in derives the key once, in well under half a second
  // on a current desktop, while a guess costs 32 MiB and as long.
  static constexpr Platform::Scrypt::Cost currentCost{.n = std::uint64_t{1} << 15, .r = 8, .p = 1};

  // A new salt from the system's random source, at the current cost.
  static Salted fresh();
  static Key derive(std::string_view password, const Salted& salted);
  static Key unsalted(std::string_view password);

  // The salt and cost of an escrow in the current form; none for the older form. Throws
  // std::invalid_argument for a text in the current form that does not read, or whose cost lies
  // outside what this program would ever write (so a document can make no sign-in derive for
  // minutes or take gigabytes).
  static std::optional<Salted> saltedOf(std::string_view escrow);
  static std::string seal(std::string_view code, const Key& key);
  // Throws what the field encryption throws when the key does not open the escrow, and
  // std::invalid_argument for a text that does not read.
  static std::string open(std::string_view escrow, const Key& key);

  // The keyring item's text, and the key read back from it (none when it holds neither form).
  static std::string keep(const Key& key);
  static std::optional<Key> kept(std::string_view text);

  RecoveryEscrow() = delete;
};

}  // namespace Vorna
