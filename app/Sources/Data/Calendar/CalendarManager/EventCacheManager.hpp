#pragma once

#include <memory>

#include "platform/Concurrency/Async.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

// The event cache file "allEvents.json" in the data folder. Only its removal exists so far (the
// sign-out wipe needs it); the calendar subsystem brings the reading and writing.
class EventCacheManager {
 public:
  // The one cache of the process.
  static std::shared_ptr<EventCacheManager> shared();

  // Deletes the cache file; a missing file is fine. Never fails: a failure is logged.
  [[nodiscard]] Platform::Async<void> deleteCache() const;

 private:
  Platform::Logger logger_{"EventCacheManager"};
};

}  // namespace Vorna
