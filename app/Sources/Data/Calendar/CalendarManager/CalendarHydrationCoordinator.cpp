/*
 * Applies the completion gate to filling the event list from the cache, with a window's two
 * bounds, cut to minutes, as the key. Both calls take the time from the `date` dependency and must
 * be given bounds in the same minutes, or the finish will not match its begin.
 */
#include "app/Sources/Data/Calendar/CalendarManager/CalendarHydrationCoordinator.hpp"

#include <functional>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchCoordinator.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

namespace {

// Uses the fetch coordinator's rounding, so 10:00:05 and 10:00:50 as a start give the same key.
CalendarHydrationCoordinator::HydrationKey keyOf(Platform::Date start, Platform::Date end) {
  return {CalendarFetchCoordinator::epochMinute(start), CalendarFetchCoordinator::epochMinute(end)};
}

}  // namespace

bool CalendarHydrationCoordinator::beginHydration(Platform::Date start, Platform::Date end, double minimumInterval) {
  return gate_.begin(keyOf(start, end), Platform::Dependency<Platform::DateKey>{}()(), minimumInterval);
}

void CalendarHydrationCoordinator::finishHydration(Platform::Date start, Platform::Date end) {
  gate_.finish(keyOf(start, end), Platform::Dependency<Platform::DateKey>{}()());
}

std::size_t CalendarHydrationCoordinator::KeyHash::operator()(const HydrationKey& key) const noexcept {
  // The multiplication applies before the exclusive or, which keeps the two bounds from being
  // interchangeable.
  return std::hash<std::int64_t>{}(key.startEpochMinute) * 1'000'003 ^ std::hash<std::int64_t>{}(key.endEpochMinute);
}

CalendarHydrationCoordinatorKey::Value CalendarHydrationCoordinatorKey::liveValue() {
  static const auto shared = std::make_shared<CalendarHydrationCoordinator>();
  return shared;
}

CalendarHydrationCoordinatorKey::Value CalendarHydrationCoordinatorKey::testValue() {
  return std::make_shared<CalendarHydrationCoordinator>();
}

}  // namespace Vorna
