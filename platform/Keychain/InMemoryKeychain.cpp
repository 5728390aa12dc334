/*
 * Holds keychain items in a map and imitates keyring failures on demand. Reads, writes and
 * removals take the mutex, then test the simulated state, then touch the map, so a failing call
 * changes nothing.
 */
#include "platform/Keychain/InMemoryKeychain.hpp"

#include "platform/Keychain/KeychainError.hpp"

namespace Platform {

// Callers already hold the mutex, which isn't recursive, so locking it here as well would
// deadlock.
void InMemoryKeychain::check() const {
  switch (state_) {
    case State::available: return;
    case State::locked: throw KeychainError(KeychainError::Kind::locked, "The keyring is locked.");
    case State::unavailable: throw KeychainError(KeychainError::Kind::unavailable, "No keyring is reachable.");
  }
}

std::optional<std::vector<std::uint8_t>> InMemoryKeychain::read(std::string_view account) {
  const std::lock_guard lock(mutex_);
  check();
  const auto it = items_.find(account);
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

void InMemoryKeychain::write(std::string_view account, std::span<const std::uint8_t> bytes) {
  const std::lock_guard lock(mutex_);
  check();
  // Comes after the state check, so a locked keyring reports locked even when writes are set to
  // fail.
  if (failsWrites_) throw KeychainError(KeychainError::Kind::failed, "The keyring refused the write.");
  items_.insert_or_assign(std::string(account), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void InMemoryKeychain::remove(std::string_view account) {
  const std::lock_guard lock(mutex_);
  check();
  if (failsWrites_) throw KeychainError(KeychainError::Kind::failed, "The keyring refused the removal.");
  // Removing an item that isn't there does nothing and raises no error.
  if (const auto it = items_.find(account); it != items_.end()) items_.erase(it);
}

void InMemoryKeychain::setState(State state) {
  const std::lock_guard lock(mutex_);
  state_ = state;
}

void InMemoryKeychain::setFailsWrites(bool fails) {
  const std::lock_guard lock(mutex_);
  failsWrites_ = fails;
}

// Skips the state check, so items can be counted while the keyring acts locked.
std::size_t InMemoryKeychain::count() const {
  const std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace Platform
