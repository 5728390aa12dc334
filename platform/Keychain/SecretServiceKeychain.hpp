#pragma once

#include "platform/Keychain/KeychainStore.hpp"

namespace Platform {

// The keychain on the desktop's Secret Service (GNOME Keyring, KeePassXC, KWallet...), through
// libsecret. Items go into the default collection, labelled "Vorna: <name>", with the single
// attribute "account" holding the item name. A locked collection is unlocked through the service's
// own prompt when the desktop offers one.
//
// Calls are synchronous, may block on the session bus, and may come from any thread.
class SecretServiceKeychain final : public KeychainStore {
 public:
  std::optional<std::vector<std::uint8_t>> read(std::string_view account) override;
  void write(std::string_view account, std::span<const std::uint8_t> bytes) override;
  void remove(std::string_view account) override;
};

}  // namespace Platform
