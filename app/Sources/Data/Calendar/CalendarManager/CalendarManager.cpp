#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "app/Sources/Data/Models/SharedKeys.hpp"

namespace Vorna {

void CalendarManager::trimEvents() {
  // The display dates are read before the list's lock is taken: never two keys' locks at once.
  const Platform::Date reference =
      std::min(Platform::Shared{SharedKeys::displayStartDate}.value(), Platform::Shared{SharedKeys::displayEndDate}.value());
  Platform::Shared{SharedKeys::allEvents}.withLock([reference](Platform::IdentifiedArray<ZelCore::Event>& events) {
    if (events.size() <= maxSharedEvents) return;
    std::vector<const ZelCore::Event*> byDistance;
    byDistance.reserve(events.size());
    for (const auto& event : events) byDistance.push_back(&event);
    std::stable_sort(byDistance.begin(), byDistance.end(), [reference](const ZelCore::Event* a, const ZelCore::Event* b) {
      const double distanceA = std::abs(a->startDate.timeIntervalSince(reference));
      const double distanceB = std::abs(b->startDate.timeIntervalSince(reference));
      if (distanceA != distanceB) return distanceA < distanceB;
      return a->startDate < b->startDate;
    });
    std::unordered_set<std::string> dropped;
    for (std::size_t index = maxSharedEvents; index < byDistance.size(); ++index) dropped.insert(byDistance[index]->id);
    events.removeIf([&dropped](const ZelCore::Event& event) { return dropped.contains(event.id); });
  });
}

std::optional<ZelCore::UserCalendar> CalendarManager::writableCalendar(
    const std::optional<std::string>& defaultCalendarID,
    const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars) {
  if (defaultCalendarID) {
    if (const auto* chosen = calendars.find(*defaultCalendarID); chosen && chosen->canWrite()) return *chosen;
  }
  for (const auto& calendar : calendars) {
    if (calendar.canWrite()) return calendar;
  }
  return std::nullopt;
}

}  // namespace Vorna
