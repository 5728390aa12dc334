#include "app/Sources/Data/Calendar/GoogleCalendarControl/SyncTokenStore.hpp"

#include <iterator>

#include "platform/Base/Text.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {

namespace {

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

Platform::Async<std::optional<std::string>> SyncTokenStore::token(std::string email, std::string calendarID) {
  return onActor([self = shared_from_this(), key = key(email, calendarID)]() -> std::optional<std::string> {
    const auto found = self->tokens_.find(key);
    if (found == self->tokens_.end()) return std::nullopt;
    return found->second;
  });
}

Platform::Async<void> SyncTokenStore::setToken(std::string token, std::string email, std::string calendarID) {
  return onActor([self = shared_from_this(), key = key(email, calendarID), token = std::move(token)]() mutable {
    self->tokens_.insert_or_assign(std::move(key), std::move(token));
  });
}

Platform::Async<void> SyncTokenStore::removeToken(std::string email, std::string calendarID) {
  return onActor([self = shared_from_this(), key = key(email, calendarID)] { self->tokens_.erase(key); });
}

Platform::Async<void> SyncTokenStore::removeTokens(std::string email) {
  return onActor([self = shared_from_this(), prefix = accountPrefix(email)] {
    auto first = self->tokens_.lower_bound(prefix);
    auto last = first;
    while (last != self->tokens_.end() && last->first.starts_with(prefix)) last = std::next(last);
    self->tokens_.erase(first, last);
  });
}

}  // namespace Vorna
