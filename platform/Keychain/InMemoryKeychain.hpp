#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/Keychain/KeychainStore.hpp"

namespace Platform {

// A keychain that lives in the process, for tests: it can be told to behave like a locked or an
// unreachable keyring, or to fail writes, so callers' handling of those cases can be tested.
class InMemoryKeychain final : public KeychainStore {
 public:
  enum class State { available, locked, unavailable };

  std::optional<std::vector<std::uint8_t>> read(std::string_view account) override;
  void write(std::string_view account, std::span<const std::uint8_t> bytes) override;
  void remove(std::string_view account) override;

  void setState(State state);
  // Writes (and removals) fail with KeychainError::Kind::failed and change nothing.
  void setFailsWrites(bool fails);
  // How many items it holds.
  std::size_t count() const;

 private:
  void check() const;  // under the lock

  mutable std::mutex mutex_;
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> items_;
  State state_ = State::available;
  bool failsWrites_ = false;
};

}  // namespace Platform
