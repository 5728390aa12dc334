#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"

#include "app/Sources/Data/Models/SharedKeys.hpp"

namespace Vorna::EventUtils {

std::vector<EventSearchHit> searchEvents(const std::vector<ZelCore::Event>&,
                                         const Platform::IdentifiedArray<ZelCore::UserCalendar>&,
                                         const EventSearchOptions&) {
  return {};
}

std::set<std::string> visibleCalendarIDs() {
  std::set<std::string> ids;
  for (const auto& calendar : Platform::Shared{SharedKeys::allCalendars}.value()) {
    if (calendar.isVisible) ids.insert(calendar.id);
  }
  return ids;
}

}  // namespace Vorna::EventUtils
