#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Vorna {

// The few secrets of the signed-in user that must survive a restart: the recovery code, the
// account password and the assistant service's key, each a text item named by the caller, held in
// the `keychain` dependency (the desktop's Secret Service).
//
// On this desktop the items stay on this device: the Secret Service has no items that follow the
// user to other devices, so a secret saved here must be entered again on another computer.
//
// Everything that goes wrong is reported: a missing item throws the read's own case, a locked or
// unreachable keyring throws `locked` or `unavailable` (never mistaken for a missing item), and a
// write that did not happen throws. A save replaces the old value in one step, so a failed save
// keeps the old secret. Never falls back to a file.
struct KeychainHelper {
  class KeychainError : public std::runtime_error {
   public:
    enum class Case {
      unknown,         // the keyring failed the operation; `status` is 0 here (no platform status code)
      noApiKey,        // getApiKey found no readable item
      noPassword,      // getPassword found no readable item
      noRecoveryCode,  // getRecoveryCode found no readable item
      noEscrowKey,     // escrowKey found no item, or one that is not 64 hex digits
      locked,          // the keyring is locked and was not unlocked
      unavailable,     // no keyring is reachable
    };

    KeychainError(Case errorCase, const std::string& message, std::int32_t status = 0)
        : std::runtime_error(message), case_(errorCase), status_(status) {}

    Case errorCase() const { return case_; }
    std::int32_t status() const { return status_; }

   private:
    Case case_;
    std::int32_t status_;
  };

  // The second form of `save`, with the text first: `save(code, KeychainHelper::ForKey{name})`.
  struct ForKey {
    std::string_view name;
  };

  // Reads; a value that is not UTF-8 counts as missing.
  static std::string getPassword(std::string_view name);
  static std::string getApiKey(std::string_view name);
  static std::string getRecoveryCode(std::string_view userID);  // the item "RecoveryCode-<userID>"

  static void save(std::string_view name, std::string_view text);
  static void save(std::string_view text, ForKey key);
  static void saveRecoveryCode(std::string_view recoveryCode, std::string_view userID);
  // Deleting a name that holds nothing does nothing.
  static void remove(std::string_view name);
  static void deleteRecoveryCode(std::string_view userID);

  // The key that seals the recovery code in the user's cloud profile, kept in the item named by
  // the bare user id as 64 hex digits: the key itself, never the password it was made from.
  using EscrowKey = std::array<std::uint8_t, 32>;
  static void saveEscrowKey(const EscrowKey& key, std::string_view userID);
  // Throws KeychainError noEscrowKey when the item is missing or does not hold a key.
  static EscrowKey escrowKey(std::string_view userID);
  // The key an item's text holds: exactly 64 hex digits (either case); nothing otherwise.
  static std::optional<EscrowKey> parseEscrowKey(std::string_view text);

  // "RecoveryCode-" followed by the user id.
  static std::string recoveryCodeItemName(std::string_view userID);

  KeychainHelper() = delete;
};

}  // namespace Vorna
