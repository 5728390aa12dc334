#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Concurrency/Actor.hpp"

namespace Vorna {

// The incremental-sync token of each Google calendar, per account. Tokens are kept under the
// account's e-mail trimmed and lower-cased, ":" and the calendar id, so letter case and stray blanks
// in an address never split one account's tokens. Held in memory for now. Reached through the key
// `syncTokenStore`: the process's one store live, a fresh one per test.
class SyncTokenStore : public Platform::Actor, public std::enable_shared_from_this<SyncTokenStore> {
 public:
  static std::shared_ptr<SyncTokenStore> shared();

  [[nodiscard]] Platform::Async<std::optional<std::string>> token(std::string email, std::string calendarID);
  [[nodiscard]] Platform::Async<void> setToken(std::string token, std::string email, std::string calendarID);
  [[nodiscard]] Platform::Async<void> removeToken(std::string email, std::string calendarID);
  // Every token of the account.
  [[nodiscard]] Platform::Async<void> removeTokens(std::string email);

  static std::string key(std::string_view email, std::string_view calendarID);

 private:
  std::map<std::string, std::string, std::less<>> tokens_;
};

struct SyncTokenStoreKey {
  using Value = std::shared_ptr<SyncTokenStore>;
  static constexpr std::string_view name = "syncTokenStore";
  static Value liveValue() { return SyncTokenStore::shared(); }
  static Value testValue() { return std::make_shared<SyncTokenStore>(); }
};

}  // namespace Vorna
