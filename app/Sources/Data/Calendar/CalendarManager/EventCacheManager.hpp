#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

// The event cache "allEvents.json" in the data folder. The calendar subsystem brings the reading
// and writing of the file (and with it a serial executor for them); until then the cache holds no
// events, and only the join with it and the removal of the file exist. It is not an actor yet: the
// process's one cache outlives every executor, a test's main loop too.
class EventCacheManager {
 public:
  // The one cache of the process.
  static std::shared_ptr<EventCacheManager> shared();

  // Deletes the cache file; a missing file is fine. Never fails: a failure is logged.
  [[nodiscard]] Platform::Async<void> deleteCache() const;

  // The given events joined with the cached ones (see join).
  [[nodiscard]] Platform::Async<std::vector<ZelCore::Event>> cachedEvents(std::vector<ZelCore::Event> events) const;

  // The given events without repeated occurrences (the first of each stays), followed by every
  // cached event of another occurrence, all by start, then end, then provider event id. With no
  // given events, the cached ones as they are.
  static std::vector<ZelCore::Event> join(std::vector<ZelCore::Event> events, const std::vector<ZelCore::Event>& cached);

 private:
  Platform::Logger logger_{"EventCacheManager"};
  std::vector<ZelCore::Event> cached_;
};

// The cache the search bar joins with: the process's one, a fresh empty one in tests.
struct EventCacheManagerKey {
  using Value = std::shared_ptr<EventCacheManager>;
  static constexpr std::string_view name = "eventCacheManager";
  static Value liveValue() { return EventCacheManager::shared(); }
  static Value testValue() { return std::make_shared<EventCacheManager>(); }
};

}  // namespace Vorna
