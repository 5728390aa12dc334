#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchCoordinatorKey.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/WindowCompletionGate.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestPriority.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// Decides whether a window of one provider may be fetched now: not while it is being fetched, and
// not again within a minimum interval of its last completion (a failed fetch counts as completed).
// Windows are compared by the minutes their bounds fall in. Completions are remembered for an hour.
// "Now" is the `date` dependency. Safe to call from any thread; each call is one atomic step.
//
// A caller that was allowed must finish, also after a failure, or the window stays in flight:
//   if (!coordinator->beginFetch(Provider::apple, start, end, minimumInterval(priority))) co_return;
//   ... fetch ...
//   coordinator->finishFetch(Provider::apple, start, end);
class CalendarFetchCoordinator {
 public:
  enum class Provider { apple, google };

  struct FetchKey {
    Provider provider;
    std::int64_t startEpochMinute;
    std::int64_t endEpochMinute;
    bool operator==(const FetchKey&) const = default;
  };

  static constexpr double completionRetentionWindow = 3600;

  // "apple" or "google".
  static std::string_view rawValue(Provider provider);
  // The minute since 1970 the date falls in, rounded toward minus infinity.
  static std::int64_t epochMinute(Platform::Date date);
  // How long after a completion the same window may be fetched again: 5, 10, 20 or 90 s.
  static double minimumInterval(GoogleCalendarRequestPriority priority);

  // True when the window may be fetched now; it is then in flight until finishFetch.
  bool beginFetch(Provider provider, Platform::Date start, Platform::Date end, double minimumInterval);
  // Ends a fetch that beginFetch allowed, recording its completion now.
  void finishFetch(Provider provider, Platform::Date start, Platform::Date end);

 private:
  struct KeyHash {
    std::size_t operator()(const FetchKey& key) const noexcept;
  };

  WindowCompletionGate<FetchKey, KeyHash> gate_{completionRetentionWindow};
};

}  // namespace Vorna
