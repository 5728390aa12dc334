#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class EventCacheManager;

// The process's one cache; a fresh one (on the test's data folder) in tests.
struct EventCacheManagerKey {
  using Value = std::shared_ptr<EventCacheManager>;
  static constexpr std::string_view name = "eventCacheManager";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
