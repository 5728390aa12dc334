/*
 * Reduces a provider and two dates to a key of whole minutes and hands it, with the current time,
 * to the gate that allows or refuses the fetch. beginFetch and finishFetch build that key alike,
 * so a fetch must be finished with the same provider and with bounds in the same minutes it began
 * with.
 */
#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchCoordinator.hpp"

#include <cmath>
#include <functional>

#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

std::string_view CalendarFetchCoordinator::rawValue(Provider provider) {
  return provider == Provider::apple ? "apple" : "google";
}

std::int64_t CalendarFetchCoordinator::epochMinute(Platform::Date date) {
  // Flooring comes before the cast, which alone would round toward zero: 125 s gives minute 2, and
  // -30 s gives -1 rather than 0.
  return static_cast<std::int64_t>(std::floor(date.timeIntervalSince1970() / 60.0));
}

double CalendarFetchCoordinator::minimumInterval(GoogleCalendarRequestPriority priority) {
  switch (priority) {
    case GoogleCalendarRequestPriority::userInitiated:
      return 5;
    case GoogleCalendarRequestPriority::high:
      return 10;
    case GoogleCalendarRequestPriority::normal:
      return 20;
    case GoogleCalendarRequestPriority::low:
      // Low priority leaves the switch and takes the longest interval below.
      break;
  }
  return 90;
}

bool CalendarFetchCoordinator::beginFetch(Provider provider, Platform::Date start, Platform::Date end,
                                          double minimumInterval) {
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  return gate_.begin({provider, epochMinute(start), epochMinute(end)}, now, minimumInterval);
}

void CalendarFetchCoordinator::finishFetch(Provider provider, Platform::Date start, Platform::Date end) {
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  gate_.finish({provider, epochMinute(start), epochMinute(end)}, now);
}

std::size_t CalendarFetchCoordinator::KeyHash::operator()(const FetchKey& key) const noexcept {
  // Multiplying between the fields makes their order count, so swapped bounds normally hash
  // differently.
  std::size_t hash = std::hash<std::string_view>{}(rawValue(key.provider));
  hash = hash * 1'000'003 ^ std::hash<std::int64_t>{}(key.startEpochMinute);
  return hash * 1'000'003 ^ std::hash<std::int64_t>{}(key.endEpochMinute);
}

CalendarFetchCoordinatorKey::Value CalendarFetchCoordinatorKey::liveValue() {
  // Built once, on the first call; later calls share it.
  static const auto shared = std::make_shared<CalendarFetchCoordinator>();
  return shared;
}

CalendarFetchCoordinatorKey::Value CalendarFetchCoordinatorKey::testValue() {
  return std::make_shared<CalendarFetchCoordinator>();
}

}  // namespace Vorna
