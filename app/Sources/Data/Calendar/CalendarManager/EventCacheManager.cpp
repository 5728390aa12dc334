#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "core/Sources/Models/EventIdentity.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {

namespace {

void sortByTime(std::vector<ZelCore::Event>& events) {
  std::stable_sort(events.begin(), events.end(), [](const ZelCore::Event& a, const ZelCore::Event& b) {
    if (a.startDate != b.startDate) return a.startDate < b.startDate;
    if (a.endDate != b.endDate) return a.endDate < b.endDate;
    return a.eventID < b.eventID;
  });
}

}  // namespace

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

Platform::Async<std::vector<ZelCore::Event>> EventCacheManager::cachedEvents(std::vector<ZelCore::Event> events) const {
  co_return join(std::move(events), cached_);
}

std::vector<ZelCore::Event> EventCacheManager::join(std::vector<ZelCore::Event> events,
                                                    const std::vector<ZelCore::Event>& cached) {
  std::vector<ZelCore::Event> joined = ZelCore::uniqueByIdentity(events);
  if (joined.empty()) return cached;
  std::unordered_set<ZelCore::EventIdentity> held;
  for (const auto& event : joined) held.insert(ZelCore::identity(event));
  for (const auto& event : cached) {
    if (!held.contains(ZelCore::identity(event))) joined.push_back(event);
  }
  sortByTime(joined);
  return joined;
}

}  // namespace Vorna
