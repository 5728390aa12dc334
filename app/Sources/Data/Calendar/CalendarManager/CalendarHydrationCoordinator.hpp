#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarHydrationCoordinatorKey.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/WindowCompletionGate.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// The fetch coordinator's rule for filling "allEvents" from the event cache: a window is not
// hydrated while it is being hydrated, nor again within the caller's minimum interval. There is one
// cache, so windows have no provider.
class CalendarHydrationCoordinator {
 public:
  struct HydrationKey {
    std::int64_t startEpochMinute;
    std::int64_t endEpochMinute;
    bool operator==(const HydrationKey&) const = default;
  };

  static constexpr double completionRetentionWindow = 3600;

  bool beginHydration(Platform::Date start, Platform::Date end, double minimumInterval);
  void finishHydration(Platform::Date start, Platform::Date end);

 private:
  struct KeyHash {
    std::size_t operator()(const HydrationKey& key) const noexcept;
  };

  WindowCompletionGate<HydrationKey, KeyHash> gate_{completionRetentionWindow};
};

}  // namespace Vorna
