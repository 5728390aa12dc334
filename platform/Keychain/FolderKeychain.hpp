#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Keychain/KeychainStore.hpp"

namespace Platform {

// The keychain of one data folder over the desktop's keyring, so that data folders never share an
// item (a sign-in, a recovery code, an account list).
//
// The folder that held a workspace when items had no folder keeps their names, so its user stays
// signed in; every other folder's items are named "<name>@<folder id>", the id kept in the folder's
// file "keyring-folder". Which folder keeps the plain names is held in the keyring's item
// "keyringFolderOwner": the first folder started with a settings file in it and no id file takes
// them; a folder made since never does. The folder's naming is settled at its first operation
// that reaches the keyring; until then a locked or unreachable keyring fails the operation as
// usual and nothing is settled.
class FolderKeychain final : public KeychainStore {
 public:
  FolderKeychain(std::shared_ptr<KeychainStore> keyring, std::filesystem::path folder);

  std::optional<std::vector<std::uint8_t>> read(std::string_view account) override;
  void write(std::string_view account, std::span<const std::uint8_t> bytes) override;
  void remove(std::string_view account) override;

  static constexpr std::string_view idFileName = "keyring-folder";
  static constexpr std::string_view ownerItem = "keyringFolderOwner";

 private:
  // The keyring's name of the folder's item `account`; settles the naming first.
  std::string itemName(std::string_view account);
  void settle();  // under the lock

  const std::shared_ptr<KeychainStore> keyring_;
  const std::filesystem::path folder_;
  std::mutex mutex_;
  std::optional<std::string> id_;  // known once the id file was read or written
  bool mayTakePlainNames_ = false;  // an old folder without an id file
  std::optional<bool> plainNames_;  // settled
};

}  // namespace Platform
