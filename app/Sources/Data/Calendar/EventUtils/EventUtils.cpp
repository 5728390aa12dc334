#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"

namespace Vorna::EventUtils {

std::vector<EventSearchHit> searchEvents(const std::vector<ZelCore::Event>&,
                                         const Platform::IdentifiedArray<ZelCore::UserCalendar>&,
                                         const EventSearchOptions&) {
  return {};
}

}  // namespace Vorna::EventUtils
