#include "platform/Keychain/FolderKeychain.hpp"

#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Keychain/KeychainError.hpp"

namespace Platform {

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::string textOf(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The id the file holds: one UUID, a line end allowed; nothing for anything else.
std::optional<std::string> parseID(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  const auto uuid = UUID::fromString(text);
  if (!uuid) return std::nullopt;
  return uuid->uuidString();
}

}  // namespace

FolderKeychain::FolderKeychain(std::shared_ptr<KeychainStore> keyring, std::filesystem::path folder)
    : keyring_(std::move(keyring)), folder_(std::move(folder)) {
  const auto idFile = folder_ / idFileName;
  std::optional<std::string> kept;
  try {
    kept = readFileIfExists(idFile);
  } catch (const FileError&) {
    kept = std::string();  // unreadable: taken as a folder of its own below, never as the old one
  }
  if (kept) {
    id_ = parseID(*kept);
    if (id_) return;
  } else {
    std::error_code error;
    // A folder that held a workspace before it had an id may be the one whose items have no folder.
    mayTakePlainNames_ = std::filesystem::exists(folder_ / "settings.json", error);
    if (mayTakePlainNames_) return;
  }
  // A new folder (or one whose id file is unusable) gets an id of its own at once, so its later
  // settings file never makes it a candidate for the plain names.
  id_ = UUID().uuidString();
  plainNames_ = false;
  try {
    writeFileAtomically(idFile, *id_ + "\n");
  } catch (const FileError&) {
    // The items then last this run only: the next start gets another id.
  }
}

void FolderKeychain::settle() {
  if (plainNames_) return;
  const auto owner = keyring_->read(ownerItem);
  if (id_) {
    plainNames_ = owner && textOf(*owner) == *id_;
    return;
  }
  // An old folder without an id: the first of them to get here takes the plain names.
  std::string id = UUID().uuidString();
  try {
    writeFileAtomically(folder_ / idFileName, id + "\n");
  } catch (const FileError& error) {
    throw KeychainError(KeychainError::Kind::failed, std::string("The data folder's keyring id was not kept: ") + error.what());
  }
  if (!owner) {
    try {
      keyring_->write(ownerItem, bytesOf(id));
    } catch (...) {
      std::error_code ignored;
      std::filesystem::remove(folder_ / idFileName, ignored);  // still a candidate at the next try
      throw;
    }
  }
  plainNames_ = !owner;
  id_ = std::move(id);
}

std::string FolderKeychain::itemName(std::string_view account) {
  const std::lock_guard lock(mutex_);
  settle();
  if (*plainNames_) return std::string(account);
  return std::string(account) + "@" + *id_;
}

std::optional<std::vector<std::uint8_t>> FolderKeychain::read(std::string_view account) {
  return keyring_->read(itemName(account));
}

void FolderKeychain::write(std::string_view account, std::span<const std::uint8_t> bytes) {
  keyring_->write(itemName(account), bytes);
}

void FolderKeychain::remove(std::string_view account) { keyring_->remove(itemName(account)); }

}  // namespace Platform
