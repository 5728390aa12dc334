#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Platform {

// The system's store of secrets, holding generic-password items keyed by an account name.
//
// There is never a clear-text fallback: where no keyring can be reached, every operation throws
// KeychainError. Items never follow the user to other devices: the desktop keyring has no
// synchronised items.
class KeychainStore {
 public:
  virtual ~KeychainStore() = default;

  // The item's bytes, or none when no item has that account name. Throws KeychainError when the
  // keyring is locked or unreachable.
  virtual std::optional<std::vector<std::uint8_t>> read(std::string_view account) = 0;
  // Stores the bytes under the name in one step: an item already there stays until the new value
  // is written, so a failed write loses nothing. Throws KeychainError when it was not written.
  virtual void write(std::string_view account, std::span<const std::uint8_t> bytes) = 0;
  // Removes the item; nothing happens when there is none. Throws KeychainError when it could not.
  virtual void remove(std::string_view account) = 0;
};

}  // namespace Platform
