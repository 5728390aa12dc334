#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/SyncTokenStoreKey.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Log/LoggerFwd.hpp"

namespace Vorna {

// The incremental-sync token of each Google calendar, per account, kept across launches in
// "googleCalendarSyncTokens.json" beside the other shared files. Tokens are kept under the
// account's e-mail trimmed and lower-cased, ":" and the calendar id as it stands, so letter case
// and stray blanks in an address never split one account's tokens. "googleCalendarSyncVersion"
// holds the format's version: a store that finds none, or one of 1 or less, forgets every token
// once, so that every calendar is listed in full again. The files are read at the first operation
// and the token file is written, whole or not at all, after each change; nothing is reported to
// callers (a failed write is logged and the tokens stay in memory for the next one). Reached
// through the key `syncTokenStore`: the process's one store live, a fresh one per test.
class SyncTokenStore : public Platform::Actor, public std::enable_shared_from_this<SyncTokenStore> {
 public:
  using Tokens = std::map<std::string, std::string, std::less<>>;

  static constexpr std::string_view filename = "googleCalendarSyncTokens.json";
  static constexpr std::string_view versionFilename = "googleCalendarSyncVersion";
  static constexpr std::int64_t currentVersion = 2;

  static std::shared_ptr<SyncTokenStore> shared();

  [[nodiscard]] Platform::Async<std::optional<std::string>> token(std::string email, std::string calendarID);
  [[nodiscard]] Platform::Async<void> setToken(std::string token, std::string email, std::string calendarID);
  [[nodiscard]] Platform::Async<void> removeToken(std::string email, std::string calendarID);
  // Every token of the account, and no other account's, whatever its address begins with.
  [[nodiscard]] Platform::Async<void> removeTokens(std::string email);

  static std::string key(std::string_view email, std::string_view calendarID);

  // The two files' forms. A version file's text gives its decimal number (a sign allowed, blanks
  // around it ignored), 0 when there is no file or no such number.
  static std::int64_t storedVersion(const std::optional<std::string>& text);
  // A token file's text gives its members when it is one JSON object of strings, else nothing.
  static Tokens decodeTokens(std::string_view text);
  // Indented, keys sorted; "{}" when empty.
  static std::string encodeTokens(const Tokens& tokens);

 private:
  void loadIfNeeded();
  Tokens readTokenFile(const std::filesystem::path& path) const;
  void save() const;

  bool loaded_ = false;
  Tokens tokens_;
  Platform::Logger logger_{"SyncTokenStore"};
};

}  // namespace Vorna
