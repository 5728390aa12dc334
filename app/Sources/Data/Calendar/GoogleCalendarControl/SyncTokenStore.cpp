#include "app/Sources/Data/Calendar/GoogleCalendarControl/SyncTokenStore.hpp"

#include <charconv>
#include <exception>
#include <iterator>
#include <system_error>

#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

namespace fs = std::filesystem;

std::string accountPrefix(std::string_view email) {
  return Platform::Text::lowercased(Platform::Text::trimmingWhitespaceAndNewlines(email)) + ":";
}

}  // namespace

std::shared_ptr<SyncTokenStore> SyncTokenStore::shared() {
  static const auto store = std::make_shared<SyncTokenStore>();
  return store;
}

std::string SyncTokenStore::key(std::string_view email, std::string_view calendarID) {
  return accountPrefix(email) + std::string(calendarID);
}

std::int64_t SyncTokenStore::storedVersion(const std::optional<std::string>& text) {
  if (!text) return 0;
  const std::string trimmed = Platform::Text::trimmingWhitespaceAndNewlines(*text);
  std::string_view digits = trimmed;
  // from_chars takes a minus but no plus; a plus may only stand before a digit.
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return 0;
  }
  std::int64_t version = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return 0;
  return version;
}

SyncTokenStore::Tokens SyncTokenStore::decodeTokens(std::string_view text) {
  Tokens tokens;
  Platform::Json json;
  try {
    json = Platform::parseJson(text);
  } catch (const std::exception&) {
    return {};
  }
  if (!json.is_object()) return {};
  for (const auto& [name, value] : json.items()) {
    if (!value.is_string()) return {};
    tokens.insert_or_assign(name, value.get<std::string>());
  }
  return tokens;
}

std::string SyncTokenStore::encodeTokens(const Tokens& tokens) {
  // The map is in byte order, which for UTF-8 is code point order: the keys come out sorted.
  Platform::Json json = Platform::Json::object();
  for (const auto& [name, value] : tokens) json[name] = value;
  return json.dump(2);
}

Platform::Async<std::optional<std::string>> SyncTokenStore::token(std::string email, std::string calendarID) {
  return onActor([self = shared_from_this(), key = key(email, calendarID)]() -> std::optional<std::string> {
    self->loadIfNeeded();
    const auto found = self->tokens_.find(key);
    if (found == self->tokens_.end()) return std::nullopt;
    return found->second;
  });
}

Platform::Async<void> SyncTokenStore::setToken(std::string token, std::string email, std::string calendarID) {
  return onActor([self = shared_from_this(), key = key(email, calendarID), token = std::move(token)]() mutable {
    self->loadIfNeeded();
    self->tokens_.insert_or_assign(std::move(key), std::move(token));
    self->save();
  });
}

Platform::Async<void> SyncTokenStore::removeToken(std::string email, std::string calendarID) {
  return onActor([self = shared_from_this(), key = key(email, calendarID)] {
    self->loadIfNeeded();
    self->tokens_.erase(key);
    self->save();
  });
}

Platform::Async<void> SyncTokenStore::removeTokens(std::string email) {
  return onActor([self = shared_from_this(), prefix = accountPrefix(email)] {
    self->loadIfNeeded();
    // The keys with the prefix, colon included, are one run of the sorted map.
    auto first = self->tokens_.lower_bound(prefix);
    auto last = first;
    while (last != self->tokens_.end() && last->first.starts_with(prefix)) last = std::next(last);
    self->tokens_.erase(first, last);
    self->save();
  });
}

void SyncTokenStore::loadIfNeeded() {
  if (loaded_) return;
  loaded_ = true;
  const fs::path versionPath = SharedKeys::appGroupFileURL(versionFilename);
  const fs::path tokenPath = SharedKeys::appGroupFileURL(filename);
  std::optional<std::string> versionText;
  try {
    versionText = Platform::readFileIfExists(versionPath);
  } catch (const Platform::FileError&) {
    // An unreadable version file is no version.
  }
  if (storedVersion(versionText) > 1) {
    tokens_ = readTokenFile(tokenPath);
    return;
  }
  // Tokens of an older format are dropped, once: the old file goes before the new version is
  // written, so that a crash between the two, or a file that cannot be removed, leaves the reset
  // to run again rather than the old tokens read as new ones.
  std::error_code removing;
  fs::remove(tokenPath, removing);
  if (removing) return;
  try {
    Platform::writeFileAtomically(versionPath, std::to_string(currentVersion));
  } catch (const Platform::FileError&) {
    // The reset runs again at the next start.
  }
}

SyncTokenStore::Tokens SyncTokenStore::readTokenFile(const fs::path& path) const {
  std::optional<std::string> text;
  try {
    text = Platform::readFileIfExists(path);
  } catch (const Platform::FileError& error) {
    logger_.error("Failed to load Google sync tokens: {}", Platform::priv(std::string(error.what())));
    return {};
  }
  if (!text) return {};
  return decodeTokens(*text);
}

void SyncTokenStore::save() const {
  try {
    Platform::writeFileAtomically(SharedKeys::appGroupFileURL(filename), encodeTokens(tokens_));
  } catch (const std::exception& error) {
    logger_.error("Failed to save Google sync tokens: {}", Platform::priv(std::string(error.what())));
  }
}

SyncTokenStoreKey::Value SyncTokenStoreKey::liveValue() { return SyncTokenStore::shared(); }
SyncTokenStoreKey::Value SyncTokenStoreKey::testValue() { return std::make_shared<SyncTokenStore>(); }

}  // namespace Vorna
