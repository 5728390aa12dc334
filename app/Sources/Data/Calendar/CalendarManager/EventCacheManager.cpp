#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"

#include <filesystem>
#include <system_error>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {

std::shared_ptr<EventCacheManager> EventCacheManager::shared() {
  static const auto cache = std::make_shared<EventCacheManager>();
  return cache;
}

Platform::Async<void> EventCacheManager::deleteCache() const {
  std::error_code error;
  std::filesystem::remove(SharedKeys::appGroupFileURL("allEvents.json"), error);
  if (error) {
    logger_.error("Failed to delete the event cache: {}", Platform::priv(error.message()));
  }
  co_return;
}

}  // namespace Vorna
